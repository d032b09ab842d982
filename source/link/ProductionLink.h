#pragma once

#include "ProductionLayout.h"

#include <juce_core/juce_core.h>

#include <optional>

/** The production link: per track entry (same index as in the registry), this plug-in files as
    owner the loudness and the chord of each 512-sample timeline cell, and reads the settings that
    a controller plug-in writes for its beat module.

    Every operation works on the process-wide mapping, made on first use; without it nothing is
    filed and no settings are read. An entry index outside 0..23 makes every operation do nothing.

    Threads: own, writeChordCell, writePowerCell, readSettings [audio thread, wait-free; the first
    call of the process maps the block, so prepare makes it: see `productionBlock`];
    controllerAge [any thread]. */
namespace merok::link::prod
{

/** The entry, taken over for `token`: a new owner drops every stamp and detaches the controller.
    Refreshes the owner heartbeat. nullptr without a mapping or a valid index. */
Entry* own (int slot, juce::int64 token) noexcept;

/** Takes the entry over as `own` does and maps its pages writable, ahead of the audio: a
    take-over clears the stamps of 8192 cells (655 KB), and the first write to each page would
    wait for a page fault. [message thread, at prepare] */
void takeOverAhead (int slot, juce::int64 token) noexcept;

/** Files the chord (or the power) of timeline cell `cell`; a negative cell files nothing. */
void writeChordCell (int slot, juce::int64 token, juce::int64 cell, int chord) noexcept;
void writePowerCell (int slot, juce::int64 token, juce::int64 cell, float power) noexcept;

/** The settings for the chunk at timeline cell `cell` (-1 when the host is stopped): the newest
    cell record from `cell` back 16 cells, else the controller's current settings; none without
    a controller that beat within 1.5 s, or when every copy was torn by a concurrent write.
    The values are the controller's, unchecked. */
std::optional<Settings> readSettings (int slot, juce::int64 cell) noexcept;

/** Milliseconds since the controller's heartbeat; none without a controller. */
std::optional<std::int64_t> controllerAge (int slot) noexcept;

/** The process-wide mapping (made on first use), or nullptr when there is none. */
Block* productionBlock() noexcept;

} // namespace merok::link::prod
