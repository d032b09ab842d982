#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace merok
{

/** +96 dBFS: no real signal goes beyond it, and below it the squares of a whole analysis frame
    still sum to a finite float. */
inline constexpr float sampleCeiling = 65536.0f;

/** Replaces what no signal holds, in place: NaN by silence, anything beyond +-sampleCeiling
    (infinities included) by the ceiling. One bad sample from upstream then neither reaches the
    output nor sticks for good in a filter, a meter or an analysis state. Every other sample is
    left bit for bit. [audio thread, wait-free] */
inline void containAbsurdSamples (juce::AudioBuffer<float>& block) noexcept
{
    const int n = block.getNumSamples();

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const float* in = block.getReadPointer (ch);
        bool allInRange = true;
        for (int i = 0; i < n; ++i)
            allInRange &= std::abs (in[i]) <= sampleCeiling;   // false for NaN

        if (allInRange)
            continue;

        float* x = block.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            if (! (std::abs (x[i]) <= sampleCeiling))
                x[i] = std::isnan (x[i]) ? 0.0f : std::copysign (sampleCeiling, x[i]);
    }
}

} // namespace merok
