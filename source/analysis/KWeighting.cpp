#include "KWeighting.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace merok
{

// The constants are the analogue prototypes of the BS.1770 stages, fitted for the bilinear
// design below, which gives back the standard's 48 kHz coefficients exactly. The RBJ cookbook
// shelf and high-pass with the same constants do not: the shelf comes out up to 0.44 dB low
// around 1.5 kHz and the high-pass 0.04 dB low in its pass band, so readers would get loudness
// that disagrees with every other BS.1770 meter.

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
}

Biquad kWeightingShelf (double sampleRate) noexcept
{
    const double K = std::tan (pi * 1681.974450955533 / sampleRate);
    const double Q = 0.7071752369554196;
    const double highGain = std::pow (10.0, 3.999843853973347 / 20.0);
    const double bandGain = std::pow (highGain, 0.4996667741545416);
    const double a0 = 1.0 + K / Q + K * K;

    Biquad f;
    f.b0 = (highGain + bandGain * K / Q + K * K) / a0;
    f.b1 = 2.0 * (K * K - highGain) / a0;
    f.b2 = (highGain - bandGain * K / Q + K * K) / a0;
    f.a1 = 2.0 * (K * K - 1.0) / a0;
    f.a2 = (1.0 - K / Q + K * K) / a0;
    return f;
}

Biquad kWeightingHighPass (double sampleRate) noexcept
{
    const double K = std::tan (pi * 38.13547087602444 / sampleRate);
    const double Q = 0.5003270373238773;
    const double a0 = 1.0 + K / Q + K * K;

    Biquad f;
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (K * K - 1.0) / a0;
    f.a2 = (1.0 - K / Q + K * K) / a0;
    return f;
}

} // namespace merok
