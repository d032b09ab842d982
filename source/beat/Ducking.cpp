#include "Ducking.h"
#include "DoubleLaneMaths.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace merok::prodfilter
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float log2Of10Over20 = 0.16609640f;   // 10^(x/20) = 2^(x * this)
    constexpr int span = 32;                         // samples whose gains are worked out together

    /** The phase's place in its period, 0..1: phi - floor (phi) without a library call. Beyond
        2^52 every double is a whole number (and a phase that is not finite has no place): 0. */
    inline float cycleOf (double phi) noexcept
    {
        if (! (std::abs (phi) < 4.0e15))
            return 0.0f;

        auto whole = (double) (std::int64_t) phi;
        if (whole > phi)
            whole -= 1.0;
        return (float) (phi - whole);
    }



    /** The level 0..1 at each phase: 1 a quarter period in, 0 three quarters in; then the gain
        at each depth. The phase runs on in double; the wave itself needs only single precision. */
    void gainsAt (const double* phases, const float* depthsDb, float* gains, int n, float steepness, float norm) noexcept
    {
       #if ARDIX_DOUBLE_LANES
        alignas (16) float sines[span] {};
        alignas (16) double angles[span] {};
        for (int i = 0; i < n; ++i)
            angles[i] = (double) (twoPi * cycleOf (phases[i]));
        for (int i = 0; i < n; i += 2)
            _mm_storel_pi (reinterpret_cast<__m64*> (sines + i), _mm_cvtpd_ps (sinOf (_mm_load_pd (angles + i))));

        // Four samples at a time (the arrays hold whole groups of four), every float operation of
        // the formula as it is; tanh and 2^x in double, rounded to float: the library's tanhf
        // and exp2f but in the rarest ties.
        static_assert (span % 4 == 0);
        const auto tanhInDouble = [] (__m128d z) { return tanhOf (z); };
        const auto exp2InDouble = [] (__m128d x) { return exp2Of (x); };
        for (int i = 0; i < n; i += 4)
        {
            const __m128 z = _mm_mul_ps (_mm_set1_ps (steepness), _mm_load_ps (sines + i));
            const __m128 tanhZ = inDouble (z, tanhInDouble);
            const __m128 level = _mm_add_ps (_mm_set1_ps (0.5f), _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f), tanhZ), _mm_set1_ps (norm)));
            const __m128 exponent = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (level, _mm_set1_ps (1.0f)), _mm_load_ps (depthsDb + i)),
                                                _mm_set1_ps (log2Of10Over20));
            _mm_store_ps (gains + i, inDouble (exponent, exp2InDouble));
        }
       #else
        // Elsewhere the library's functions, one sample at a time.
        for (int i = 0; i < n; ++i)
        {
            const float level = 0.5f + 0.5f * std::tanh (steepness * std::sin (twoPi * cycleOf (phases[i]))) * norm;
            gains[i] = std::exp2 (-(1.0f - level) * depthsDb[i] * log2Of10Over20);
        }
       #endif
    }
}

void Ducking::prepare (double sampleRate) noexcept
{
    duckRate = sampleRate;
    duckDepth = 0.0f;
    duckDepthCoef = (float) std::exp (-1.0 / (0.02 * sampleRate));
    follow = (float) (1.0 - std::exp (-1.0 / (0.0012 * sampleRate)));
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
    if (steepness != normSteepness)
    {
        normSteepness = steepness;
        norm = 1.0f / std::tanh (steepness);
    }

    // Without a stereo offset, and with both sides where the other is, the right side's gains
    // are the left's: they are worked out once.
    const bool rightFollowsLeft = right != nullptr && control.stereoOffset == 0.0f && duckGainRight == duckGainLeft;

    double phases[span];
    alignas (16) float depths[span] {}, gains[span], smoothed[span];

    for (int start = 0; start < numSamples; start += span)
    {
        const int n = std::min (span, numSamples - start);

        // Once the depth has settled its next value is itself: no need to run the recursion.
        if (target + (duckDepth - target) * duckDepthCoef == duckDepth)
            std::fill (depths, depths + n, duckDepth);
        else
            for (int i = 0; i < n; ++i)
            {
                duckDepth = target + (duckDepth - target) * duckDepthCoef;
                depths[i] = duckDepth;
            }

        for (int i = 0; i < n; ++i)
            phases[i] = phase0 + (start + i) * step;

        gainsAt (phases, depths, gains, n, steepness, norm);
        for (int i = 0; i < n; ++i)
        {
            duckGainLeft += (gains[i] - duckGainLeft) * follow;
            smoothed[i] = duckGainLeft;
        }

        for (int i = 0; i < n; ++i)
            left[start + i] *= smoothed[i];

        if (right == nullptr)
            continue;

        if (rightFollowsLeft)
        {
            for (int i = 0; i < n; ++i)
                right[start + i] *= smoothed[i];
            duckGainRight = duckGainLeft;
            continue;
        }

        if (control.stereoOffset != 0.0f)
        {
            for (int i = 0; i < n; ++i)
                phases[i] -= control.stereoOffset;
            gainsAt (phases, depths, gains, n, steepness, norm);
        }

        for (int i = 0; i < n; ++i)
        {
            duckGainRight += (gains[i] - duckGainRight) * follow;
            right[start + i] *= duckGainRight;
        }
    }
}

} // namespace merok::prodfilter
