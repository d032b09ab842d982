/*
 * Resamples the power spectrum onto a logarithmic frequency grid in dB, so that a fixed number of
 * steps is the same musical width everywhere. Local maxima are measured against the median of
 * their surroundings, sorted by prominence, then accepted greedily while they keep their distance
 * from those already taken.
 */
#include "ResonanceSearch.h"

#include <algorithm>
#include <cmath>

namespace merok
{

namespace
{
    constexpr double gridStartHz = 60.0;
    constexpr double gridStepsPerOctave = 96.0;
    constexpr int neighbourhood = 16;          // grid steps: 1/6 octave each side
    constexpr double minProminenceDb = 5.0;
    constexpr int fftSize = 16384;

    struct Candidate
    {
        double prominence;
        double frequency;
    };

    std::vector<double> logSpectrum (const std::vector<double>& powerSum, double sampleRate)
    {
        const double top = std::log2 (2000.0);
        const int lastBin = (int) powerSum.size() - 1;   // 8192
        std::vector<double> levels;

        for (int m = 0; std::log2 (gridStartHz) + m / gridStepsPerOctave < top; ++m)
        {
            // Fractional bin of the grid step: at 44100 Hz, step 0 (60 Hz) falls on 22.29, so bins
            // 22 and 23 are mixed about 71 to 29.
            const double p = gridStartHz * std::exp2 (m / gridStepsPerOctave) * fftSize / sampleRate;
            // Stopping at lastBin - 1 keeps the read of bin i + 1 inside the array; the clamp
            // needs at least three bins.
            const int i = std::clamp ((int) p, 1, lastBin - 1);
            // Kept within the two bins: at very low rates the grid runs past the last one.
            const double t = std::clamp (p - i, 0.0, 1.0);
            // The 1e-20 floor turns an empty bin into -200 dB instead of minus infinity.
            levels.push_back (10.0 * std::log10 ((1.0 - t) * powerSum[(size_t) i] + t * powerSum[(size_t) i + 1] + 1e-20));
        }

        return levels;
    }

    double neighbourhoodMedian (const std::vector<double>& levels, int j)
    {
        const int n = (int) levels.size();
        std::vector<double> around (levels.begin() + std::max (j - neighbourhood, 0),
                                    levels.begin() + std::min (j + neighbourhood, n - 1) + 1);
        // A full neighbourhood has 33 levels, so this is the 17th; a narrow peak fills few of them
        // and hardly lifts the median.
        const auto middle = around.begin() + (std::ptrdiff_t) (around.size() / 2);
        std::nth_element (around.begin(), middle, around.end());
        return *middle;
    }
}

ResonanceSet findResonances (const std::vector<double>& powerSum, double sampleRate)
{
    const auto levels = logSpectrum (powerSum, sampleRate);
    const int n = (int) levels.size();

    std::vector<Candidate> candidates;
    for (int j = 1; j < n - 1; ++j)
    {
        const double f = gridStartHz * std::exp2 (j / gridStepsPerOctave);
        // Strict comparisons let equal neighbours on a flat top all pass; the spacing test below
        // then keeps just one of them.
        if (f < 120.0 || f > 500.0 || levels[(size_t) j] < levels[(size_t) j - 1] || levels[(size_t) j] < levels[(size_t) j + 1])
            continue;

        const double prominence = levels[(size_t) j] - neighbourhoodMedian (levels, j);
        if (prominence > minProminenceDb)
            candidates.push_back ({ prominence, f });
    }

    // Stable, so equally prominent candidates stay in rising frequency order and the lower one is
    // tried first.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const Candidate& a, const Candidate& b) { return a.prominence > b.prominence; });

    ResonanceSet set;
    std::array<double, ResonanceSet::maxCount> taken {};   // exact grid frequencies: 16 steps is 1/6 octave

    for (const auto& c : candidates)
    {
        if (set.count == ResonanceSet::maxCount)
            break;

        // Looks only at the filled entries, so the zeros in the rest never become a divisor.
        const bool farFromTaken = std::all_of (taken.begin(), taken.begin() + set.count,
                                               [&] (double f) { return std::abs (std::log2 (c.frequency / f)) >= 1.0 / 6.0; });
        if (! farFromTaken)
            continue;

        taken[(size_t) set.count] = c.frequency;
        set.frequencyHz[(size_t) set.count] = (float) c.frequency;
        // Prominence is above 5 here, so the cut is always more than 2 dB: 7 gives 4, and from 9
        // upwards it stays at 6.
        set.cutDb[(size_t) set.count] = (float) std::min (6.0, c.prominence - 3.0);
        ++set.count;
    }

    return set;
}

} // namespace merok
