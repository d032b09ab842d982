/*
 * Passes audio between two threads without locks: push() fills slots and publishes each through
 * writeIndex; the consumer reads front() in place, then pop() gives the slot back for reuse.
 */
#include "BeatQueue.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace merok
{

BeatQueue::BeatQueue (bool listening) : slots (listening ? (size_t) numSlots : 0) {}

void BeatQueue::push (const float* left, const float* right, int numFrames, std::int64_t position) noexcept
{
    jassert (numFrames >= 0 && (numFrames == 0 || left != nullptr));
    if (slots.empty())
        return;

    auto write = writeIndex.load (std::memory_order_relaxed);

    // 1200 frames at position 1000 become slots of 512, 512 and 176 frames at 1000, 1512 and 2024.
    for (int start = 0; start < numFrames; start += slotFrames)
    {
        const auto next = (write + 1) % numSlots;
        // Acquire pairs with the release in pop(): a slot is overwritten only once the consumer
        // has released it.
        if (next == readIndex.load (std::memory_order_acquire))
            break;   // full: the finder sees less material, the audio thread goes on

        auto& slot = slots[(size_t) write];
        const int count = std::min (slotFrames, numFrames - start);
        slot.position = position + start;
        slot.count = count;
        std::copy (left + start, left + start + count, slot.left.begin());
        std::copy ((right != nullptr ? right : left) + start, (right != nullptr ? right : left) + start + count, slot.right.begin());

        write = next;
        // Release, after the slot is filled, so front() cannot see the index before the contents.
        writeIndex.store (write, std::memory_order_release);
    }
}

const BeatQueue::Slot* BeatQueue::front() const noexcept
{
    const auto read = readIndex.load (std::memory_order_relaxed);
    if (read == writeIndex.load (std::memory_order_acquire))
        return nullptr;
    return &slots[(size_t) read];
}

void BeatQueue::pop() noexcept
{
    const auto read = readIndex.load (std::memory_order_relaxed);
    // Stepping past writeIndex would make stale slots look queued.
    if (read == writeIndex.load (std::memory_order_acquire))
        return;
    readIndex.store ((read + 1) % numSlots, std::memory_order_release);
}

} // namespace merok
