#include "Ducking.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define ARDIX_DUCKING_SSE 1
#else
 #define ARDIX_DUCKING_SSE 0
#endif

namespace merok::prodfilter
{

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float log2Of10Over20 = 0.16609640f;   // 10^(x/20) = 2^(x * this)
    constexpr int span = 32;                         // samples whose gains are worked out together

    /** The phase's place in its period, 0..1; floor without a library call. */
    inline float cycleOf (double phi) noexcept
    {
        auto whole = (double) (std::int64_t) phi;
        if (whole > phi)
            whole -= 1.0;
        return (float) (phi - whole);
    }

#if ! ARDIX_DUCKING_SSE
    /** 2^x for x in -100..100, to about a unit in the last place, and tanh through it: plain
        arithmetic, four samples at a time where SSE2 is there (the library's exp2f and tanhf
        are one call per sample); this is the fallback elsewhere. */
    inline float exp2Of (float x) noexcept
    {
        constexpr float roundingShift = 12582912.0f;   // 1.5 * 2^23: adding it rounds to an integer
        x = std::min (std::max (x, -100.0f), 100.0f);
        const float n = (x + roundingShift) - roundingShift;
        const float f = x - n;   // -0.5..0.5
        // e^(f ln 2), Taylor to the 7th power: the rest is below 1e-8.
        constexpr float c1 = 0.69314718f, c2 = 0.24022651f, c3 = 0.055504109f, c4 = 0.0096181291f,
                        c5 = 0.0013333558f, c6 = 0.00015403530f, c7 = 0.000015252734f;
        const float p = 1.0f + f * (c1 + f * (c2 + f * (c3 + f * (c4 + f * (c5 + f * (c6 + f * c7))))));
        const auto bits = (std::int32_t) ((std::int32_t) n + 127) << 23;
        float scale;
        std::memcpy (&scale, &bits, sizeof (scale));
        return p * scale;
    }

    /** tanh through 2^x; beyond |z| = 9 it is +-1 in float. Within about 1e-7 of the exact value. */
    inline float tanhOf (float z) noexcept
    {
        constexpr float twoLog2e = 2.8853901f;
        const float e = exp2Of (twoLog2e * std::min (std::max (z, -9.0f), 9.0f));
        return 1.0f - 2.0f / (e + 1.0f);
    }

#endif

#if ARDIX_DUCKING_SSE
    /** 2^x for x in -100..100 on four lanes, to about a unit in the last place: rounding to an
        integer n, e^(f ln 2) for the rest f by Taylor to the 7th power (the remainder is below
        1e-8), and 2^n into the exponent bits. */
    inline __m128 exp2Of (__m128 x) noexcept
    {
        const __m128 roundingShift = _mm_set1_ps (12582912.0f);
        x = _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (-100.0f)), _mm_set1_ps (100.0f));
        const __m128 n = _mm_sub_ps (_mm_add_ps (x, roundingShift), roundingShift);
        const __m128 f = _mm_sub_ps (x, n);
        __m128 p = _mm_set1_ps (0.000015252734f);
        for (const float c : { 0.00015403530f, 0.0013333558f, 0.0096181291f, 0.055504109f, 0.24022651f, 0.69314718f, 1.0f })
            p = _mm_add_ps (_mm_set1_ps (c), _mm_mul_ps (f, p));
        const __m128i bits = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvttps_epi32 (n), _mm_set1_epi32 (127)), 23);
        return _mm_mul_ps (p, _mm_castsi128_ps (bits));
    }
#endif

    /** The level 0..1 at each phase: 1 a quarter period in, 0 three quarters in; then the gain
        at each depth. The phase runs on in double; the wave itself needs only single precision. */
    void gainsAt (const double* phases, const float* depthsDb, float* gains, int n, float steepness, float norm) noexcept
    {
        alignas (16) float sines[span] {};
        for (int i = 0; i < n; ++i)
            sines[i] = std::sin (twoPi * cycleOf (phases[i]));

       #if ARDIX_DUCKING_SSE
        // Four samples at a time (the arrays hold whole groups of four).
        static_assert (span % 4 == 0);
        for (int i = 0; i < n; i += 4)
        {
            const __m128 z = _mm_mul_ps (_mm_set1_ps (steepness), _mm_load_ps (sines + i));
            const __m128 limited = _mm_min_ps (_mm_max_ps (z, _mm_set1_ps (-9.0f)), _mm_set1_ps (9.0f));
            const __m128 e = exp2Of (_mm_mul_ps (_mm_set1_ps (2.8853901f), limited));
            const __m128 tanhZ = _mm_sub_ps (_mm_set1_ps (1.0f), _mm_div_ps (_mm_set1_ps (2.0f), _mm_add_ps (e, _mm_set1_ps (1.0f))));
            const __m128 level = _mm_add_ps (_mm_set1_ps (0.5f), _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f), tanhZ), _mm_set1_ps (norm)));
            const __m128 exponent = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (level, _mm_set1_ps (1.0f)), _mm_load_ps (depthsDb + i)),
                                                _mm_set1_ps (log2Of10Over20));
            _mm_store_ps (gains + i, exp2Of (exponent));
        }
       #else
        for (int i = 0; i < n; ++i)
        {
            const float level = 0.5f + 0.5f * tanhOf (steepness * sines[i]) * norm;
            gains[i] = exp2Of (-(1.0f - level) * depthsDb[i] * log2Of10Over20);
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
