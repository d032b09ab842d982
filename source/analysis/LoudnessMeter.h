#pragma once

#include "KWeighting.h"
#include "link/ProductionLayout.h"

#include <cstdint>

namespace merok
{

/** K-weighted power of the track per 512-sample cell of the host timeline: the mean over the
    cell's samples of the summed squares of both K-weighted channels (BS.1770 loudness is
    -0.691 + 10 log10 of it). Only cells met with 257 samples or more are published: the partial
    cells around a start, a stop or a jump are dropped. While the host is stopped the meter runs
    under cell -1 and publishes nothing.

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
        for (int i = 0; i < n; ++i)
        {
            const std::int64_t position = playing ? timeInSamples + i : -1;
            const std::int64_t cell = position >= 0 ? position / cellSamples : -1;

            const double kL = left.process (leftIn[i]);
            const double kR = right.process (rightIn[i]);
            const double e = kL * kL + kR * kR;

            if (cell == currentCell)
            {
                sumSquares += e;
                ++count;
                continue;
            }

            if (currentCell >= 0 && count >= minimumSamples)
            {
                lastCell = currentCell;
                lastPower = (float) (sumSquares / count);
                publish (lastCell, lastPower);
            }

            currentCell = cell;
            sumSquares = e;
            count = 1;
        }
    }

    std::int64_t lastCell = -1;   // the last published cell and its power
    float lastPower = 0.0f;

private:
    KWeighting left, right;
    double sumSquares = 0.0;
    int count = 0;
    std::int64_t currentCell = -1;
};

} // namespace merok
