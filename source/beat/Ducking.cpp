#include "Ducking.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace merok::prodfilter
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float log2Of10Over20 = 0.16609640f;   // 10^(x/20) = 2^(x * this)

    /** tanh through one exponential in double: within a rounding of the float tanh, at a fraction
        of its cost (|z| beyond 20 is +-1 in float). */
    inline float tanhOf (float z) noexcept
    {
        const double e = std::exp (2.0 * (double) std::clamp (z, -20.0f, 20.0f));
        return (float) ((e - 1.0) / (e + 1.0));
    }

    /** The level 0..1 at phase phi (periods): 1 a quarter period in, 0 three quarters in. The
        phase runs on in double; the wave itself needs only single precision. */
    inline float wave (double phi, float steepness, float norm) noexcept
    {
        const auto cycle = (float) (phi - std::floor (phi));
        return 0.5f + 0.5f * tanhOf (steepness * std::sin (twoPi * cycle)) * norm;
    }

    inline float gainOf (float level, float depthDb) noexcept
    {
        return std::exp2 (-(1.0f - level) * depthDb * log2Of10Over20);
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
    // Beyond 1e6 the wave is a square to float precision; the cap keeps any shape a controller
    // sends (even 1e30) finite.
    const auto steepness = (float) std::min (6.0 * (double) control.shape * (double) control.shape + 0.05, 1.0e6);
    const float norm = 1.0f / std::tanh (steepness);
    const auto follow = (float) (1.0 - std::exp (-1.0 / (0.0012 * duckRate)));

    for (int i = 0; i < numSamples; ++i)
    {
        duckDepth = target + (duckDepth - target) * duckDepthCoef;
        const double phi = phase0 + i * step;
        const float gainLeft = gainOf (wave (phi, steepness, norm), duckDepth);
        duckGainLeft += (gainLeft - duckGainLeft) * follow;
        left[i] *= duckGainLeft;

        if (right != nullptr)
        {
            // Without a stereo offset both sides follow the same wave: it is worked out once.
            const float gainRight = control.stereoOffset == 0.0f ? gainLeft
                                  : gainOf (wave (phi - control.stereoOffset, steepness, norm), duckDepth);
            duckGainRight += (gainRight - duckGainRight) * follow;
            right[i] *= duckGainRight;
        }
    }
}

} // namespace merok::prodfilter
