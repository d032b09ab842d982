#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace merok
{

/** The chord tracker averages `decimation` input samples into one; its answer lags the audio by
    one 2048-sample hop and 2867.2 samples of smoothing at the decimated rate: 4915.2 x decimation
    input samples, rounded (19661 at 44.1 and 48 kHz). */
inline std::int64_t chordLatencySamples (int decimation) noexcept
{
    return std::llround (4915.2 * decimation);
}

/** The chord tracker's decimation at a rate: the nearest whole ratio to 11025 Hz, at least 1. */
inline int chordDecimation (double sampleRate) noexcept
{
    return std::max (1, (int) std::lround (sampleRate / 11025.0));
}

/** Production-link cells first..last (inclusive; none when last < first) that a block's chord
    belongs to: the block's span of the timeline moved back by the chord latency, so the chord is
    filed where the audio it was detected in was played. */
struct CellSpan
{
    std::int64_t first = 0;
    std::int64_t last = -1;
};

inline CellSpan chordCellSpan (std::int64_t timeInSamples, int numSamples, std::int64_t latency, int cellSamples) noexcept
{
    const auto start = timeInSamples - latency;
    const auto end = start + numSamples;
    if (end <= 0)
        return {};

    return { std::max<std::int64_t> (0, start) / cellSamples, (end - 1) / cellSamples };
}

} // namespace merok
