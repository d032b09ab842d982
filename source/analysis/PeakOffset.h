#pragma once

#include <cmath>

namespace merok
{

/** Where a spectral peak lies between bins, from a parabola through the natural logarithms of
    its magnitude and its two neighbours': -0.5..+0.5 of a bin, 0 on a flat neighbourhood.
    [any thread] */
inline float interpolatedPeakOffset (float below, float at, float above) noexcept
{
    const auto lBelow = std::log (below + 1e-9f);
    const auto lAt = std::log (at + 1e-9f);
    const auto lAbove = std::log (above + 1e-9f);
    const auto curvature = lBelow - 2.0f * lAt + lAbove;
    return std::abs (curvature) > 1e-9f ? 0.5f * (lBelow - lAbove) / curvature : 0.0f;
}

} // namespace merok
