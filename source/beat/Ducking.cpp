#include "Ducking.h"

#include <algorithm>
#include <cmath>

namespace merok::prodfilter
{

namespace
{
    constexpr double twoPi = 6.283185307179586;

    /** The level 0..1 at phase phi (periods): 1 a quarter period in, 0 three quarters in. */
    inline double wave (double phi, double steepness, double norm) noexcept
    {
        const double cycle = phi - std::floor (phi);
        return 0.5 + 0.5 * std::tanh (steepness * std::sin (twoPi * cycle)) * norm;
    }
}

void Ducking::prepare (double sampleRate) noexcept
{
    duckRate = sampleRate;
    duckDepth = 0.0f;
    duckDepthCoef = (float) std::exp (-1.0 / (0.02 * sampleRate));
    duckGainLeft = duckGainRight = 1.0f;
}

void Ducking::process (float* left, float* right, int numSamples, const Control& control, double startPpq, double bpm) noexcept
{
    const float target = control.depthDb;

    if (target <= 0.01f && duckDepth <= 0.01f)
    {
        duckDepth = 0.0f;
        duckGainLeft = duckGainRight = 1.0f;
        return;
    }

    const double period = std::clamp ((double) control.period, 0.0625, 4.0);
    const double phase0 = startPpq / period;
    const double step = bpm / 60.0 / duckRate / period;
    // In double: a huge shape from a controller still gives a finite steepness.
    const double steepness = 6.0 * (double) control.shape * (double) control.shape + 0.05;
    const double norm = 1.0 / std::tanh (steepness);
    const auto follow = (float) (1.0 - std::exp (-1.0 / (0.0012 * duckRate)));

    for (int i = 0; i < numSamples; ++i)
    {
        duckDepth = target + (duckDepth - target) * duckDepthCoef;
        const double phi = phase0 + i * step;
        const double depthOver20 = duckDepth / 20.0;

        const auto gainLeft = (float) std::pow (10.0, -(1.0 - wave (phi, steepness, norm)) * depthOver20);
        duckGainLeft += (gainLeft - duckGainLeft) * follow;
        left[i] *= duckGainLeft;

        if (right != nullptr)
        {
            const auto gainRight = (float) std::pow (10.0, -(1.0 - wave (phi - control.stereoOffset, steepness, norm)) * depthOver20);
            duckGainRight += (gainRight - duckGainRight) * follow;
            right[i] *= duckGainRight;
        }
    }
}

} // namespace merok::prodfilter
