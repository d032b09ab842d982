#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace merok
{

/** The periodic Hann window of `size` points, w[n] = 0.5 - 0.5 cos (2 pi n / size), worked out
    in double and rounded to float once per point. Built once, outside the audio thread. */
inline std::vector<float> hannWindow (int size)
{
    jassert (size > 0);
    std::vector<float> window ((size_t) size);
    for (int n = 0; n < size; ++n)
        window[(size_t) n] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / size));
    return window;
}

/** The same window worked out in float, as the chord and key trackers were tuned with: its
    points differ from hannWindow's in the last bits. Built once, outside the audio thread. */
inline std::vector<float> hannWindowInFloat (int size)
{
    jassert (size > 0);
    std::vector<float> window ((size_t) size);
    for (int n = 0; n < size; ++n)
        window[(size_t) n] = 0.5f - 0.5f * std::cos ((float) n * juce::MathConstants<float>::twoPi * (1.0f / (float) size));
    return window;
}

} // namespace merok
