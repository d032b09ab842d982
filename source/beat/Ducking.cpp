#include "Ducking.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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


#if ARDIX_DUCKING_SSE
    /** 2^x for x in -1000..1000 on two lanes in double: rounding to an integer n, e^(f ln 2) for
        the rest f by Taylor to the 10th power (the remainder is below 1e-13, far below a float's
        rounding), and 2^n into the exponent bits. */
    inline __m128d exp2Of (__m128d x) noexcept
    {
        const __m128d roundingShift = _mm_set1_pd (6755399441055744.0);   // 1.5 * 2^52: adding it rounds to an integer
        x = _mm_min_pd (_mm_max_pd (x, _mm_set1_pd (-1000.0)), _mm_set1_pd (1000.0));
        const __m128d n = _mm_sub_pd (_mm_add_pd (x, roundingShift), roundingShift);
        const __m128d f = _mm_sub_pd (x, n);
        __m128d p = _mm_set1_pd (7.054911620801121e-09);
        for (const double c : { 1.0178086009239696e-07, 1.3215486790144305e-06,
                                1.5252733804059838e-05, 0.00015403530393381606, 0.0013333558146428441, 0.009618129107628477,
                                0.055504108664821576, 0.2402265069591007, 0.6931471805599453, 1.0 })
            p = _mm_add_pd (_mm_set1_pd (c), _mm_mul_pd (f, p));
        const __m128i biased = _mm_add_epi32 (_mm_cvtpd_epi32 (n), _mm_set1_epi32 (1023));
        const __m128i bits = _mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52);
        return _mm_mul_pd (p, _mm_castsi128_pd (bits));
    }

    /** tanh on two lanes in double, (e - 1) / (e + 1) with e = e^2z; beyond |z| = 20 it is +-1 in float. */
    inline __m128d tanhOf (__m128d z) noexcept
    {
        const __m128d limited = _mm_min_pd (_mm_max_pd (z, _mm_set1_pd (-20.0)), _mm_set1_pd (20.0));
        const __m128d e = exp2Of (_mm_mul_pd (_mm_set1_pd (2.8853900817779268), limited));
        const __m128d one = _mm_set1_pd (1.0);
        return _mm_div_pd (_mm_sub_pd (e, one), _mm_add_pd (e, one));
    }

    /** A float function worked out in double on four lanes, rounded back to float. */
    template <typename Function>
    inline __m128 inDouble (__m128 x, Function&& function) noexcept
    {
        const __m128d low = function (_mm_cvtps_pd (x));
        const __m128d high = function (_mm_cvtps_pd (_mm_movehl_ps (x, x)));
        return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
    }

    /** sin x for x in 0..2 pi on two lanes in double, Taylor to the 15th power after folding into
        0..pi/2 (the rest is below 1e-11): rounded to float it is the library's sinf but in the
        rarest ties, at a fraction of a call's cost. */
    inline __m128d sinOf (__m128d x) noexcept
    {
        const __m128d pi = _mm_set1_pd (3.141592653589793);
        const __m128d signBit = _mm_set1_pd (-0.0);
        const __m128d y = _mm_sub_pd (x, pi);                   // sin x = -sin y
        const __m128d a = _mm_andnot_pd (signBit, y);           // |y|, 0..pi
        const __m128d t = _mm_min_pd (a, _mm_sub_pd (pi, a));   // sin a = sin (pi - a)
        const __m128d t2 = _mm_mul_pd (t, t);
        __m128d p = _mm_set1_pd (-7.647163731819816e-13);
        for (const double c : { 1.6059043836821613e-10, -2.505210838544172e-8, 2.755731922398589e-6,
                                -1.984126984126984e-4, 0.008333333333333333, -0.16666666666666666, 1.0 })
            p = _mm_add_pd (_mm_set1_pd (c), _mm_mul_pd (t2, p));
        const __m128d minusSignOfY = _mm_xor_pd (_mm_and_pd (y, signBit), signBit);
        return _mm_xor_pd (_mm_mul_pd (t, p), minusSignOfY);
    }
#endif

    /** The level 0..1 at each phase: 1 a quarter period in, 0 three quarters in; then the gain
        at each depth. The phase runs on in double; the wave itself needs only single precision. */
    void gainsAt (const double* phases, const float* depthsDb, float* gains, int n, float steepness, float norm) noexcept
    {
       #if ARDIX_DUCKING_SSE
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
