#include "FrameFold.h"

#include <algorithm>
#include <cmath>

namespace merok
{

namespace
{
    constexpr int fftSize = 8192;
    constexpr int lastBin = fftSize / 2;
    constexpr float twoPi = 6.283185307179586f;

    float interpolatedOffset (float below, float at, float above) noexcept
    {
        const auto lBelow = std::log (below + 1e-9f);
        const auto lAt = std::log (at + 1e-9f);
        const auto lAbove = std::log (above + 1e-9f);
        const auto curvature = lBelow - 2.0f * lAt + lAbove;
        return std::abs (curvature) > 1e-9f ? 0.5f * (lBelow - lAbove) / curvature : 0.0f;
    }
}

FrameFold foldSpectrum (const float* magnitudes, double sampleRate) noexcept
{
    FrameFold fold;

    const float peakMax = *std::max_element (magnitudes, magnitudes + lastBin + 1);

    if (! (peakMax > 0.5f))
        return fold;

    const int lo = std::max (2, (int) (737280.0 / sampleRate));                // 90 Hz
    const int hi = std::min (lastBin, (int) (34406400.0 / sampleRate));        // 4200 Hz, keeping an upper neighbour
    const float threshold = 0.04f * peakMax;
    const float binHz = (float) sampleRate / (float) fftSize;

    for (int j = lo; j < hi; ++j)
    {
        const float a = magnitudes[j];

        if (a < threshold || a < magnitudes[j - 1] || a < magnitudes[j + 1])
            continue;

        const float frequency = ((float) j + interpolatedOffset (magnitudes[j - 1], a, magnitudes[j + 1])) * binHz;
        const float note = 12.0f * std::log2 (frequency / 440.0f) + 69.0f;
        const float nearest = std::round (note);                               // halves away from zero
        const float deviation = note - nearest;
        const float weight = std::sqrt (a / peakMax);

        const int pitchClass = ((int) nearest % 12 + 12) % 12;
        fold.chroma[(size_t) pitchClass] += weight;
        fold.tuningRe += weight * std::cos (twoPi * deviation);
        fold.tuningIm += weight * std::sin (twoPi * deviation);
    }

    return fold;
}

} // namespace merok
