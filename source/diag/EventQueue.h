#pragma once

#include "Event.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace ardix::diag
{

/** The events waiting for the log's writer: a bounded queue that any number of audio threads
    push into at once, and one reader drains in order of recording. 4096 slots, of which at
    most 4095 wait at a time; a full queue drops the new event.

    Each slot carries a sequence word. A producer claims the next position by compare-and-
    exchange, fills the slot and publishes it by storing position + 1 in its sequence; the
    reader takes slots in position order and hands each back by moving its sequence one lap on.
    So two plug-in instances processing on two threads never share a slot, and the reader
    never sees half an event.

    Threads: push [any audio thread: lock-free (a claim lost to another thread is retried at
    the next position), never waits, no allocation]; popAll [one reader at a time]. */
class EventQueue
{
public:
    static constexpr std::uint64_t capacity = 4096;
    static constexpr std::uint64_t maxWaiting = capacity - 1;

    EventQueue() noexcept
    {
        for (std::uint64_t i = 0; i < capacity; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** Claims a free slot, lets `fill (Ev&)` write it and publishes it.
        False when 4095 events wait already: the event is dropped. */
    template <typename Fill>
    bool push (Fill&& fill) noexcept
    {
        auto position = writePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            // Signed: a stale position may lie behind a reader that has moved on meanwhile.
            if ((std::int64_t) (position - readPosition.load (std::memory_order_acquire)) >= (std::int64_t) maxWaiting)
                return false;

            auto& slot = slots[position % capacity];
            const auto lag = (std::int64_t) (slot.sequence.load (std::memory_order_acquire) - position);

            if (lag < 0)
                return false;   // the reader has not handed this slot back yet

            if (lag == 0 && writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                fill (slot.event);
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }

            if (lag > 0)
                position = writePosition.load (std::memory_order_relaxed);
        }
    }

    /** Hands every published event to `visit (const Ev&)` in order of recording and frees its
        slot; stops at the first slot still being filled, whose turn comes at the next call.
        Returns the number of events taken. */
    template <typename Visit>
    int popAll (Visit&& visit)
    {
        const auto end = writePosition.load (std::memory_order_acquire);
        auto position = readPosition.load (std::memory_order_relaxed);
        int taken = 0;

        for (; position != end; ++position, ++taken)
        {
            auto& slot = slots[position % capacity];

            if (slot.sequence.load (std::memory_order_acquire) != position + 1)
                break;

            visit (static_cast<const Ev&> (slot.event));
            slot.sequence.store (position + capacity, std::memory_order_release);
            readPosition.store (position + 1, std::memory_order_release);
        }

        return taken;
    }

private:
    struct Slot
    {
        std::atomic<std::uint64_t> sequence { 0 };
        Ev event;
    };

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

    std::array<Slot, capacity> slots;
    alignas (64) std::atomic<std::uint64_t> writePosition { 0 };
    alignas (64) std::atomic<std::uint64_t> readPosition { 0 };
};

} // namespace ardix::diag
