#pragma once

#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace merok
{

/** The powers re² + im² of bins 0..numBins-1 given as (re, im) pairs; returns the largest.
    Each power is the same float product and sum whichever way it is computed, and the largest
    of finite non-negative values is the same in any order: SSE computes four bins at a time,
    with as many running maxima. [any thread, wait-free] */
inline float powersAndLargest (const float* bins, float* powers, int numBins) noexcept
{
    int k = 0;
    float largest = 0.0f;

   #if defined (__SSE2__)
    __m128 maxA = _mm_setzero_ps(), maxB = _mm_setzero_ps();
    for (; k + 8 <= numBins; k += 8)
    {
        const auto pairs = [&] (int first)
        {
            const __m128 a = _mm_loadu_ps (bins + 2 * first), b = _mm_loadu_ps (bins + 2 * first + 4);
            const __m128 re = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
            const __m128 im = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
            return _mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im));
        };
        const __m128 p = pairs (k), q = pairs (k + 4);
        _mm_storeu_ps (powers + k, p);
        _mm_storeu_ps (powers + k + 4, q);
        maxA = _mm_max_ps (maxA, p);
        maxB = _mm_max_ps (maxB, q);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (maxA, maxB));
    for (float lane : lanes)
        largest = largest < lane ? lane : largest;
   #endif

    for (; k < numBins; ++k)
    {
        const float re = bins[2 * k], im = bins[2 * k + 1];
        powers[k] = re * re + im * im;
        largest = largest < powers[k] ? powers[k] : largest;
    }
    return largest;
}

/** Replaces values[from..to] by their square roots (correctly rounded, as std::sqrt). [any thread, wait-free] */
inline void takeSquareRoots (float* values, int from, int to) noexcept
{
    int k = from;
   #if defined (__SSE2__)
    for (; k + 4 <= to + 1; k += 4)
        _mm_storeu_ps (values + k, _mm_sqrt_ps (_mm_loadu_ps (values + k)));
   #endif
    for (; k <= to; ++k)
        values[k] = std::sqrt (values[k]);
}

} // namespace merok
