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

} // namespace merok
