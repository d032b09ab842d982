/*
 * Gives heartbeats their time and saturated age, reading the system clock unless a test clock is
 * installed.
 */
#include "WallClock.h"

#include <atomic>
#include <limits>
#include <sys/time.h>

namespace merok::link
{

namespace
{
    std::atomic<Clock> testClock { nullptr };
    static_assert (std::atomic<Clock>::is_always_lock_free);
}

std::int64_t nowMs() noexcept
{
    if (const auto clock = testClock.load (std::memory_order_relaxed))
        return clock();

    timeval tv {};
    gettimeofday (&tv, nullptr);
    return (std::int64_t) tv.tv_sec * 1000 + (std::int64_t) tv.tv_usec / 1000;
}

std::int64_t ageMs (std::int64_t now, std::int64_t then) noexcept
{
    std::int64_t age = 0;
    if (__builtin_sub_overflow (now, then, &age))
        return then > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return age;
}

void useClockForTests (Clock clock) noexcept
{
    testClock.store (clock);
}

} // namespace merok::link
