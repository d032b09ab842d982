/*
 * Gathers pieces of audio into a two-channel block, runs each full block through the key processor
 * and reports chord changes and key publications through callbacks. Pieces go through process,
 * which leaves an incomplete block waiting for the next piece; finish must come last to flush it.
 * The play head, the clock and the reported times all advance by the frames processed.
 */
#include "OfflineRun.h"

namespace ardix::analyse
{

struct OfflineRun::PlayingHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (timeInSamples);
        info.setTimeInSeconds ((double) timeInSamples / rate);
        // At 120 BPM a second holds two quarter notes: 88200 samples at 44100 Hz are 2 s, so
        // position 4.0.
        info.setPpqPosition ((double) timeInSamples / rate * 2.0);
        return info;
    }

    juce::int64 timeInSamples = 0;
    double rate = 44100.0;
};

OfflineRun::OfflineRun (double rate, bool withChords)
    : sampleRate (rate),
      keyProcessor (withChords ? merok::KeyProcessor::Use::keyAnalysisOnly : merok::KeyProcessor::Use::keyAnalysisWithoutChords),
      playHead (std::make_unique<PlayingHead>())
{
    playHead->rate = rate;
    keyProcessor.setPlayHead (playHead.get());
    keyProcessor.setRateAndBufferSizeDetails (rate, analysisBlock);
    keyProcessor.prepareToPlay (rate, analysisBlock);
    publication.prepare (rate);
    work.setSize (2, analysisBlock);
}

OfflineRun::~OfflineRun()
{
    // The play head is declared after the processor and so destroyed before it; detaching it first
    // leaves no dangling pointer.
    keyProcessor.setPlayHead (nullptr);
}

void OfflineRun::process (const juce::AudioBuffer<float>& piece, const RunEvents& events)
{
    jassert (piece.getNumChannels() > 0);
    const int right = juce::jmin (1, piece.getNumChannels() - 1);   // a mono piece is heard on both sides

    for (int done = 0; done < piece.getNumSamples();)
    {
        // With an empty block, a 700-frame piece fills 512 frames and leaves 188; the next piece
        // then supplies the missing 324.
        const int n = juce::jmin (analysisBlock - filled, piece.getNumSamples() - done);
        work.copyFrom (0, filled, piece, 0, done, n);
        work.copyFrom (1, filled, piece, right, done, n);
        filled += n;
        done += n;

        if (filled == analysisBlock)
            processWork (analysisBlock, events);
    }
}

void OfflineRun::finish (const RunEvents& events)
{
    // The last block is run at its real length, not padded with silence.
    if (filled > 0)
        processWork (filled, events);
}

void OfflineRun::processWork (int n, const RunEvents& events)
{
    // Refers to work's own samples without copying, so the processor may overwrite them.
    juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, n);
    filled = 0;

    playHead->timeInSamples = position;
    juce::MidiBuffer midi;
    keyProcessor.processBlock (block, midi);
    position += n;

    keyProcessor.harmonyTracker().analyseWaitingFrame();

    const auto shown = keyProcessor.published();
    const int chord = shown.chordCode;
    if (chord != lastChord && events.chordChanged)
        events.chordChanged (secondsProcessed(), chord);
    lastChord = chord;

    // The clock must advance on every block, so it is asked before the callback is tested.
    if (publication.advance (n) && events.keyPublished)
        events.keyPublished ({ secondsProcessed(),
                               shown.keyCode,
                               shown.keyConfidence,
                               shown.tuningCents,
                               chord });
}

} // namespace ardix::analyse
