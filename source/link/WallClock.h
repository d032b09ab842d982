#pragma once

#include <cstdint>

namespace merok::link
{

/** Wall-clock milliseconds since the Unix epoch (seconds x 1000 + microseconds / 1000), the
    time base of every heartbeat in the suite links. [any thread, wait-free] */
std::int64_t nowMs() noexcept;

/** now - then, saturated: a heartbeat left as garbage by another process cannot overflow. */
std::int64_t ageMs (std::int64_t now, std::int64_t then) noexcept;

/** Replaces the wall clock of this process; nullptr restores it. For tests and test peers
    that must stand exactly on a threshold; the plug-in never calls it. */
using Clock = std::int64_t (*)() noexcept;
void useClockForTests (Clock clock) noexcept;

} // namespace merok::link
