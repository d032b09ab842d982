#pragma once

#include "link/ProductionLayout.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>

namespace merok::prodfilter
{

/** A stretch of the block that one set of settings applies to. */
struct Chunk
{
    int length;
    std::int64_t cell;   // timeline cell of 512 samples; -1 while the host is stopped
};

constexpr int chunkCellSamples = link::prod::cellSamples;   // settings are filed per production-link cell

/** The chunk starting `offset` samples into a block of `numSamples`: while playing, up to the
    end of the 512-sample cell that holds it; while stopped, the rest of the block. */
inline Chunk chunkAt (bool playing, std::int64_t blockPosition, int offset, int numSamples) noexcept
{
    jassert (offset >= 0 && offset < numSamples);
    const int rest = numSamples - offset;
    if (! playing)
        return { rest, -1 };

    const auto p = blockPosition + offset;
    const auto cell = p / chunkCellSamples;   // truncated toward zero, as the controller counts
    return { (int) std::min<std::int64_t> (rest, chunkCellSamples * (cell + 1) - p), cell };
}

} // namespace merok::prodfilter
