#include "ChordFold.h"
#include "PeakOffset.h"
#include "Pitch.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace merok::chords
{

namespace
{
    constexpr double lowestHz = 55.0, highestHz = 2000.0;
    constexpr int lowestNote = NotePeaks::lowestNote, highestNote = NotePeaks::highestNote;
    constexpr int highestBassNote = 55;        // G3, 196 Hz
    constexpr float loudnessExponent = 0.4f;   // of a peak's magnitude relative to the loudest
    constexpr float leastFall = 0.25f;         // a fall counts down to a quarter of the magnitude before

    /** The largest of n non-negative magnitudes: the same in any order, so four at a time. */
    float largestOf (const float* x, int n) noexcept
    {
        float largest = 0.0f;
        int k = 0;
#if defined(__SSE2__)
        __m128 lanes4 = _mm_setzero_ps();
        for (; k + 4 <= n; k += 4)
            lanes4 = _mm_max_ps (lanes4, _mm_loadu_ps (x + k));
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, lanes4);
        for (float lane : lanes)
            largest = std::max (largest, lane);
#endif
        for (; k < n; ++k)
            largest = std::max (largest, x[k]);
        return largest;
    }
}

NotePeaks findNotePeaks (const float* magnitudes, int lastBin, double binHz) noexcept
{
    NotePeaks peaks;
    const int lo = std::max (1, (int) (lowestHz / binHz));
    const int hi = std::min (lastBin - 1, (int) (highestHz / binHz) + 1);
    if (hi <= lo)
        return peaks;

    const float peakMax = largestOf (magnitudes + lo, hi + 1 - lo);
    if (! (peakMax > 0.0f))
        return peaks;

    auto& noteMagnitude = peaks.magnitude;
    peaks.loudest = peakMax;
    // -34 dB: at -28 dB a piano chord over a loud acoustic bass lost tones and showed no chord.
    const float threshold = 0.02f * peakMax;
    for (int j = lo; j < hi; ++j)
    {
#if defined(__SSE2__)
        // Four bins at a time while none of them is a peak: most bins are not.
        if (j + 4 <= hi)
        {
            const __m128 a4 = _mm_loadu_ps (magnitudes + j);
            // The negation of the test below, lane by lane (NaN included).
            const __m128 peaks = _mm_and_ps (_mm_and_ps (_mm_cmpnlt_ps (a4, _mm_set1_ps (threshold)),
                                                         _mm_cmpnlt_ps (a4, _mm_loadu_ps (magnitudes + j - 1))),
                                             _mm_cmpnle_ps (a4, _mm_loadu_ps (magnitudes + j + 1)));
            if (_mm_movemask_ps (peaks) == 0)
            {
                j += 3;
                continue;
            }
        }
#endif
        const float a = magnitudes[j];
        if (a < threshold || a < magnitudes[j - 1] || a <= magnitudes[j + 1])
            continue;

        const float frequency = ((float) j + interpolatedPeakOffset (magnitudes[j - 1], a, magnitudes[j + 1])) * (float) binHz;
        const float note = noteNumber (frequency);
        const float nearest = std::round (note);
        if (std::abs (note - nearest) > 0.4f || nearest < (float) lowestNote || nearest > (float) highestNote)
            continue;   // between two notes, or outside the range counted

        auto& m = noteMagnitude[(size_t) nearest];
        m = std::max (m, a);
    }

    return peaks;
}

ChordFold foldNotes (const NotePeaks& peaks, const NotePeaks& earlier) noexcept
{
    ChordFold fold;
    for (int note = lowestNote; note <= highestNote; ++note)
    {
        const float a = peaks.magnitude[(size_t) note], before = earlier.magnitude[(size_t) note];
        if (a <= 0.0f)
            continue;

        const float fall = before > a ? std::max (a / before, leastFall) : 1.0f;
        const float weight = std::pow (a / peaks.loudest, loudnessExponent) * std::sqrt (fall);
        fold.chroma[(size_t) (note % 12)] += weight;
        (note <= highestBassNote ? fold.bass : fold.upper)[(size_t) (note % 12)] += weight;
    }

    return fold;
}

} // namespace merok::chords
