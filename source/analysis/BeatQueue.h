#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace merok
{

/** The audio the resonance finder listens to: a single-producer single-consumer ring of 1024
    slots of up to 512 stereo frames. Empty when the indices are equal, full when the write index
    is one behind the read index; a full ring drops the rest of the block.

    Threads: push [the audio thread alone; wait-free, no allocation]; front, pop [the consumer
    alone, the processor's timer]. Each side writes only its own index. */
class BeatQueue
{
public:
    static constexpr int numSlots = 1024;
    static constexpr int slotFrames = 512;

    struct Slot
    {
        std::int64_t position = -1;   // timeline position of the first frame; -1 never used
        std::int32_t count = 0;       // valid frames, 1..512
        std::array<float, slotFrames> left {};
        std::array<float, slotFrames> right {};   // the left channel again for a mono input
    };

    /** `listening` false: a queue without slots, for a processor that never feeds it; it stays
        empty and takes nothing. */
    explicit BeatQueue (bool listening = true);

    /** Queues a block in slots of up to 512 frames; right may be null (mono). */
    void push (const float* left, const float* right, int numFrames, std::int64_t position) noexcept;

    /** The oldest queued slot, or null when the ring is empty. */
    const Slot* front() const noexcept;
    /** Releases the slot front() gave. */
    void pop() noexcept;

private:
    std::vector<Slot> slots;
    std::atomic<std::int32_t> writeIndex { 0 };
    std::atomic<std::int32_t> readIndex { 0 };
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
};

} // namespace merok
