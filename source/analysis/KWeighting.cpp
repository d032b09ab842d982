#include "KWeighting.h"

#include <cmath>

namespace merok
{

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
}

Biquad kWeightingShelf (double sampleRate) noexcept
{
    const double w0 = twoPi * 1681.974450955533 / sampleRate;
    const double A = std::pow (10.0, 3.999843853973347 / 40.0);
    const double Q = 0.7071752369554196;
    const double alpha = std::sin (w0) / (2.0 * Q);
    const double c = std::cos (w0);
    const double rootA = std::sqrt (A);

    const double a0 = (A + 1.0) - (A - 1.0) * c + 2.0 * rootA * alpha;
    Biquad f;
    f.b0 = A * ((A + 1.0) + (A - 1.0) * c + 2.0 * rootA * alpha) / a0;
    f.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0;
    f.b2 = A * ((A + 1.0) + (A - 1.0) * c - 2.0 * rootA * alpha) / a0;
    f.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c) / a0;
    f.a2 = ((A + 1.0) - (A - 1.0) * c - 2.0 * rootA * alpha) / a0;
    return f;
}

Biquad kWeightingHighPass (double sampleRate) noexcept
{
    const double w0 = twoPi * 38.13547087602444 / sampleRate;
    const double Q = 0.5003270373238773;
    const double alpha = std::sin (w0) / (2.0 * Q);
    const double c = std::cos (w0);

    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0 = (1.0 + c) / 2.0 / a0;
    f.b1 = -(1.0 + c) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

} // namespace merok
