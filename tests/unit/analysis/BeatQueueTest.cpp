/*
 * Pushes more audio than a BeatQueue can hold, then drains it through front and pop to see what
 * was kept. Audio is stored in blocks of up to 512 samples, each with its position, and the oldest
 * blocks stay when room runs out.
 */
#include "AllocationCount.h"
#include "analysis/BeatQueue.h"

#include <gtest/gtest.h>

#include <vector>

using merok::BeatQueue;

TEST (BeatQueue, keepsOrderAndDropsWhatDoesNotFitWithoutWaiting)
{
    BeatQueue queue;
    // 1100 blocks overfill the queue; the values stay below 2^24, so each index is exact as a
    // float.
    std::vector<float> left (1100 * 512), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = (float) i;
        right[i] = -(float) i;
    }

    {
        ardix::test::AllocationCount allocations;
        queue.push (left.data(), right.data(), (int) left.size(), 1000);
        EXPECT_EQ (allocations.count(), 0);
    }

    int slots = 0;
    for (const auto* slot = queue.front(); slot != nullptr; slot = queue.front(), ++slots)
    {
        ASSERT_EQ (slot->position, 1000 + 512 * slots);
        ASSERT_EQ (slot->count, 512);
        ASSERT_EQ (slot->left[3], (float) (512 * slots + 3));
        ASSERT_EQ (slot->right[3], -(float) (512 * slots + 3));
        queue.pop();
    }
    EXPECT_EQ (slots, BeatQueue::numSlots - 1);

    const float mono[3] = { 1.0f, 2.0f, 3.0f };
    // A block of 3 is readable at once, without waiting for 512 samples.
    queue.push (mono, nullptr, 3, 0);
    ASSERT_NE (queue.front(), nullptr);
    EXPECT_EQ (queue.front()->count, 3);
    EXPECT_EQ (queue.front()->right[2], 3.0f) << "a mono input is queued on both sides";
}
