/*
 * Pulls audio from a callback piece by piece through a single OfflineRun, whose events append to
 * the result, then condenses the collected publications into the summary. Audio in memory is
 * wrapped as such a callback, so both entry points share one loop.
 */
#include "FileAnalysis.h"

namespace ardix::analyse
{

Analysis analysePieces (double sampleRate, const PieceSource& nextPiece, const std::function<void (double)>& progress, bool chords)
{
    Analysis result;
    result.sampleRate = sampleRate;

    RunEvents events;
    events.keyPublished = [&] (const Publication& p) { result.publications.push_back (p); };
    events.chordChanged = [&] (double time, int chord) { result.chords.push_back ({ time, chord }); };

    OfflineRun run (sampleRate, chords);
    // Counted in frames: at 44100 Hz a report is due after 441000, and at most one follows each
    // piece, however long.
    const auto progressEvery = (juce::int64) sampleRate * 10;
    juce::int64 total = 0, sinceProgress = 0;
    juce::AudioBuffer<float> piece;

    while (nextPiece (piece))
    {
        run.process (piece, events);
        total += piece.getNumSamples();
        sinceProgress += piece.getNumSamples();

        if (progress && sinceProgress >= progressEvery)
        {
            progress ((double) total / sampleRate);
            sinceProgress = 0;
        }
    }
    // Takes the same events, so it must come before the summary, which reads the publications
    // gathered.
    run.finish (events);

    result.summary = summariseKeys (result.publications, (double) total / sampleRate);
    return result;
}

Analysis analyseAudio (const juce::AudioBuffer<float>& audio, double sampleRate, int pieceSize,
                       const std::function<void (double)>& progress, bool chords)
{
    int start = 0;
    const int total = audio.getNumSamples();

    const auto nextPiece = [&] (juce::AudioBuffer<float>& piece)
    {
        if (start >= total)
            return false;

        // A view of the audio, not a copy.
        const int n = juce::jmin (pieceSize, total - start);
        piece.setDataToReferTo (const_cast<float* const*> (audio.getArrayOfReadPointers()), audio.getNumChannels(), start, n);
        // 1000 frames with a pieceSize of 400 go out as 400, 400 and 200; pieceSize must be
        // positive, or start never reaches total.
        start += n;
        return true;
    };
    return analysePieces (sampleRate, nextPiece, progress, chords);
}

} // namespace ardix::analyse
