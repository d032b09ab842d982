#pragma once

#include "AbsurdSamples.h"
#include "KWeighting.h"
#include "link/ProductionLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace merok
{

/** K-weighted power of the track per 512-sample cell of the host timeline: the mean over the
    cell's samples of the summed squares of both K-weighted channels (BS.1770 loudness is
    -0.691 + 10 log10 of it). Only cells met with 257 samples or more are published: the partial
    cells around a start, a stop or a jump are dropped. While the host is stopped the meter runs
    under cell -1 and publishes nothing. Samples beyond +-sampleCeiling are metered as that
    ceiling, so a published power is always finite and bounded.

    Threads: prepare [host thread, not during process]; process [audio thread, wait-free]. */
class LoudnessMeter
{
public:
    static constexpr int cellSamples = link::prod::cellSamples;
    static constexpr int minimumSamples = 257;

    /** Designs the filters for the rate and starts afresh; the last published cell is kept. */
    void prepare (double sampleRate) noexcept
    {
        left.prepare (sampleRate);
        right.prepare (sampleRate);
        sumSquares = 0.0;
        count = 0;
        currentCell = -1;
    }

    /** Meters n samples of the two channels (pass the same pointer twice for mono) that start at
        `timeInSamples` when playing; calls publish (cell, power) for each finished cell. */
    template <typename Publish>
    void process (const float* leftIn, const float* rightIn, int n, bool playing, std::int64_t timeInSamples,
                  Publish&& publish) noexcept
    {
        // What the filters hear is held within +96 dBFS, as the analysis hears it: two samples of
        // 3.4e38 would otherwise publish cells of infinite power. One test of the block decides.
        const bool bounded = allWithin (leftIn, n, sampleCeiling) && allWithin (rightIn, n, sampleCeiling);

        // In runs of samples that share a cell: the filters then run without a test per sample.
        for (int i = 0; i < n;)
        {
            const std::int64_t position = playing ? timeInSamples + i : -1;
            const std::int64_t cell = position >= 0 ? position / cellSamples : -1;
            const std::int64_t cellEnd = ! playing ? n - i : position < 0 ? -position : (cell + 1) * cellSamples - position;
            const int run = (int) std::min<std::int64_t> (n - i, cellEnd);

            if (cell != currentCell)
            {
                if (currentCell >= 0 && count >= minimumSamples)
                {
                    lastCell = currentCell;
                    lastPower = (float) (sumSquares / count);
                    publish (lastCell, lastPower);
                }

                currentCell = cell;
                sumSquares = 0.0;
                count = 0;
            }

            sumSquares = bounded ? weightedSumOfSquares<false> (leftIn + i, rightIn + i, run, sumSquares)
                                 : weightedSumOfSquares<true> (leftIn + i, rightIn + i, run, sumSquares);
            count += run;
            i += run;
        }

        // Only a fault could get here; the meter must not read NaN for the rest of its life.
        if (! (left.isFinite() && right.isFinite() && std::isfinite (sumSquares)))
        {
            left.clear();
            right.clear();
            sumSquares = 0.0;
            count = 0;   // the cell under way is lost
        }
    }

    std::int64_t lastCell = -1;   // the last published cell and its power
    float lastPower = 0.0f;

private:
    /** Runs the filters over n samples and adds the squares of both outputs, one sample after the
        other, to `sum`; `limit` holds each sample within +-sampleCeiling first. */
    template <bool limit>
    double weightedSumOfSquares (const float* leftIn, const float* rightIn, int n, double sum) noexcept
    {
        auto l = left, r = right;   // in registers for the run
        for (int i = 0; i < n; ++i)
        {
            const double kL = l.process (limit ? limitedForAnalysis (leftIn[i]) : leftIn[i]);
            const double kR = r.process (limit ? limitedForAnalysis (rightIn[i]) : rightIn[i]);
            sum += kL * kL + kR * kR;
        }
        left = l;
        right = r;
        return sum;
    }

    KWeighting left, right;
    double sumSquares = 0.0;
    int count = 0;
    std::int64_t currentCell = -1;
};

} // namespace merok
