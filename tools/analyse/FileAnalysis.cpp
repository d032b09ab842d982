#include "FileAnalysis.h"

namespace ardix::analyse
{

Analysis analyseAudio (const juce::AudioBuffer<float>& audio, double sampleRate, int pieceSize,
                       const std::function<void (double)>& progress)
{
    Analysis result;
    result.sampleRate = sampleRate;

    RunEvents events;
    events.keyPublished = [&] (const Publication& p) { result.publications.push_back (p); };
    events.chordChanged = [&] (double time, int chord) { result.chords.push_back ({ time, chord }); };

    OfflineRun run (sampleRate);
    const int total = audio.getNumSamples();
    const int progressEvery = (int) sampleRate * 10;

    for (int start = 0, sinceProgress = 0; start < total;)
    {
        const int n = juce::jmin (pieceSize, total - start);
        // A view of the audio, not a copy.
        const juce::AudioBuffer<float> piece (const_cast<float* const*> (audio.getArrayOfReadPointers()),
                                              audio.getNumChannels(), start, n);
        run.process (piece, events);
        start += n;
        sinceProgress += n;

        if (progress && sinceProgress >= progressEvery)
        {
            progress (start / sampleRate);
            sinceProgress = 0;
        }
    }
    run.finish (events);

    result.summary = summariseKeys (result.publications, total / sampleRate);
    return result;
}

} // namespace ardix::analyse
