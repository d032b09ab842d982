#pragma once

#include "analysis/ChordTracker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace merok
{

/** Production-link cells first..last (inclusive; none when last < first) that a block's chord
    belongs to: the block's span of the timeline moved back by the chord latency, so the chord is
    filed where the audio it was detected in was played. */
struct CellSpan
{
    std::int64_t first = 0;
    std::int64_t last = -1;
};

/** Input samples by which a published chord lags the audio it was heard in: the tracker's
    typical delay, in its hops. */
inline std::int64_t chordLatencySamples (double decimatedRate, double sampleRate) noexcept
{
    jassert (decimatedRate > 0.0 && sampleRate > 0.0);
    return std::lround (chords::Tracker::hopSize * chords::Tracker::typicalDelayHops / decimatedRate * sampleRate);
}

inline CellSpan chordCellSpan (std::int64_t timeInSamples, int numSamples, std::int64_t latency, int cellSamples) noexcept
{
    jassert (numSamples >= 0 && cellSamples > 0);
    const auto start = timeInSamples - latency;
    const auto end = start + numSamples;
    if (end <= 0)
        return {};

    return { std::max<std::int64_t> (0, start) / cellSamples, (end - 1) / cellSamples };
}

} // namespace merok
