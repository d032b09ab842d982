#pragma once

#include "AbsurdSamples.h"
#include "HarmonyTracker.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace merok
{

/** Says when the key is due: every `interval` processed samples (half a second), the excess dropped. */
struct PublicationClock
{
    int interval = 22050;
    int counter = 0;

    void prepare (double sampleRate) noexcept
    {
        interval = (int) (0.5 * sampleRate);
        counter = 0;
    }

    bool advance (int numSamples) noexcept
    {
        counter += numSamples;
        if (counter < interval)
            return false;

        counter = 0;
        return true;
    }
};

/** The key code a snapshot publishes: tonic (+12 when minor), or -1 until the tracker has
    analysed more than 8 frames with a confidence above 0.05. */
inline int publishedKeyCode (const HarmonyTracker::Snapshot& s) noexcept
{
    return (s.sliceCount > 8 && s.confidence > 0.05f) ? s.tonic + (s.minor ? 12 : 0) : -1;
}

/** The decaying input peak: the larger of 0.8 x the previous value and the block's peak, held
    within +96 dBFS. */
inline float decayedPeak (float previous, const juce::AudioBuffer<float>& block) noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        peak = juce::jmax (peak, block.getMagnitude (ch, 0, block.getNumSamples()));

    return juce::jmin (juce::jmax (0.8f * previous, peak), sampleCeiling);   // an absurd sample reads full, briefly
}

} // namespace merok
