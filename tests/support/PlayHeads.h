#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ardix::test
{

/** What a host's transport reports at `position` on its timeline, at a steady tempo. */
inline juce::AudioPlayHead::PositionInfo transportAt (juce::int64 position, double sampleRate, bool playing = true,
                                                      double bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo p;
    p.setIsPlaying (playing);
    p.setBpm (bpm);
    p.setTimeInSamples (position);
    p.setPpqPosition ((double) position / sampleRate * (bpm / 60.0));
    return p;
}

/** A host that plays on at 120 BPM from `position`, which the caller moves on after each block. */
struct PlayingHead final : juce::AudioPlayHead
{
    explicit PlayingHead (double rate) : sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override { return transportAt (position, sampleRate); }

    double sampleRate;
    juce::int64 position = 0;
};

/** A host that reports whatever the test sets: a position (see transportAt), or none at all. */
struct FakePlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    juce::Optional<PositionInfo> position;
};

} // namespace ardix::test
