#pragma once

// sin, tanh and 2^x on the two double lanes of an SSE2 register, for the ducking's wave: each
// within a float's rounding of the library's, at a fraction of a call's cost. [audio thread]

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #include <initializer_list>
 #define ARDIX_DOUBLE_LANES 1
#else
 #define ARDIX_DOUBLE_LANES 0
#endif

#if ARDIX_DOUBLE_LANES
namespace merok::prodfilter
{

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

} // namespace merok::prodfilter
#endif
