#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace merok
{

/** +96 dBFS: no real signal goes beyond it, and below it the squares of a whole analysis frame
    still sum to a finite float. */
inline constexpr float sampleCeiling = 65536.0f;

/** Whether every sample lies within +-limit (limit >= 0); false when one is NaN. Compares the
    magnitudes as their bit patterns, which order as the magnitudes do and put NaN above
    infinity: the same answer as std::abs (x) <= limit, in a loop the compiler vectorises.
    [any thread, wait-free] */
inline bool allWithin (const float* samples, int n, float limit) noexcept
{
    std::uint32_t limitBits;
    std::memcpy (&limitBits, &limit, sizeof limitBits);

    std::uint32_t beyond = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        beyond |= (bits & 0x7fffffffu) > limitBits ? 1u : 0u;
    }
    return beyond == 0;
}

/** NaN and infinities are no signal: they become silence, in place, so that one such sample from
    upstream neither reaches the output nor sticks for good in a filter or a meter. Finite samples,
    however large, are left bit for bit. [audio thread, wait-free] */
inline void silenceNonFiniteSamples (float* x, int n) noexcept
{
    if (allWithin (x, n, std::numeric_limits<float>::max()))   // false for NaN and inf
        return;

    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            x[i] = 0.0f;
}

inline void silenceNonFiniteSamples (juce::AudioBuffer<float>& block) noexcept
{
    const int n = block.getNumSamples();

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        if (! allWithin (block.getReadPointer (ch), n, std::numeric_limits<float>::max()))
            silenceNonFiniteSamples (block.getWritePointer (ch), n);
}

/** What the analysis hears is held within +-sampleCeiling (NaN as silence): a finite but absurd
    sample must not overflow a spectrum or an average. [any thread, wait-free] */
inline float limitedForAnalysis (float x) noexcept
{
    return x >= -sampleCeiling && x <= sampleCeiling ? x : (x > 0.0f ? sampleCeiling : (x < 0.0f ? -sampleCeiling : 0.0f));
}

inline void limitForAnalysis (float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        samples[i] = limitedForAnalysis (samples[i]);
}

/** Holds a stretch within +-sampleCeiling in place, NaN as silence, after one test of the whole
    stretch: a filter fed a finite but absurd sample (3.4e38) overflows its states. Returns
    whether a sample had to be changed. [audio thread, wait-free] */
inline bool boundAbsurdSamples (float* samples, int n) noexcept
{
    if (allWithin (samples, n, sampleCeiling))
        return false;

    limitForAnalysis (samples, n);
    return true;
}

} // namespace merok
