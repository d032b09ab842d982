#pragma once

#include "ChunkTargets.h"
#include "link/ProductionLayout.h"

#include <optional>

namespace merok::prodfilter
{

/** The targets of a chunk from what the controller wrote for it (none: no controller).

    The settings come from another process and are not trusted: a field that is NaN or infinite
    counts as its neutral value (filters open, no dip, no ducking; period 0.5, shape 0.85, offset
    0, movable dip at 400 Hz), every other value is clamped into its working range, and the
    ducking is off while the host is stopped. [audio thread, wait-free] */
ChunkTargets chunkTargets (const std::optional<link::prod::Settings>& settings, bool playing,
                           double sampleRate, float lowPassMax) noexcept;

} // namespace merok::prodfilter
