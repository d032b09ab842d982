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
        info.setPpqPosition ((double) timeInSamples / rate * 2.0);
        return info;
    }

    juce::int64 timeInSamples = 0;
    double rate = 44100.0;
};

OfflineRun::OfflineRun (double rate, int block)
    : sampleRate (rate), blockSize (block), playHead (std::make_unique<PlayingHead>())
{
    playHead->rate = rate;
    keyProcessor.setPlayHead (playHead.get());
    keyProcessor.setRateAndBufferSizeDetails (rate, block);
    keyProcessor.prepareToPlay (rate, block);
    publication.prepare (rate);
    work.setSize (2, block);
}

OfflineRun::~OfflineRun()
{
    keyProcessor.setPlayHead (nullptr);
}

void OfflineRun::process (const juce::AudioBuffer<float>& block, const RunEvents& events)
{
    const int n = juce::jmin (block.getNumSamples(), blockSize);
    jassert (block.getNumChannels() > 0);

    work.setSize (2, n, false, false, true);
    work.copyFrom (0, 0, block, 0, 0, n);
    work.copyFrom (1, 0, block, juce::jmin (1, block.getNumChannels() - 1), 0, n);

    playHead->timeInSamples = position;
    juce::MidiBuffer midi;
    keyProcessor.processBlock (work, midi);
    position += n;

    keyProcessor.harmonyTracker().analyseWaitingFrame();

    const int chord = keyProcessor.chordCode.load();
    if (chord != lastChord && events.chordChanged)
        events.chordChanged (secondsProcessed(), chord);
    lastChord = chord;

    if (publication.advance (n) && events.keyPublished)
        events.keyPublished ({ secondsProcessed(),
                               keyProcessor.keyCode.load(),
                               keyProcessor.keyConfidence.load(),
                               keyProcessor.tuningCents.load(),
                               chord });
}

} // namespace ardix::analyse
