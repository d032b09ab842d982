#pragma once

#include <cmath>

namespace merok
{

/** Where a spectral peak lies between bins, from a parabola through the natural logarithms of
    its magnitude and its two neighbours': -0.5..+0.5 of a bin, 0 on a flat neighbourhood.
    [any thread] */
inline float interpolatedPeakOffset (float below, float at, float above) noexcept
{
    // The differences of the logarithms as logarithms of ratios: two logarithms, not three.
    below += 1e-9f;
    at += 1e-9f;
    above += 1e-9f;
    const auto slope = std::log (below / above);
    const auto curvature = std::log ((below / at) * (above / at));
    return std::abs (curvature) > 1e-9f ? 0.5f * slope / curvature : 0.0f;
}

} // namespace merok
