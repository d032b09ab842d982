#include "analysis/FrameHandOff.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

using merok::FrameHandOff;

namespace
{
    /** What each side sees of the hand-off. */
    struct Seen
    {
        bool idle, frame, results;
        bool operator== (const Seen& o) const { return idle == o.idle && frame == o.frame && results == o.results; }
    };

    Seen seen (const FrameHandOff& h) { return { h.isIdle(), h.holdsFrame(), h.holdsResults() }; }
}

TEST (FrameHandOff, goesRoundIdleFrameResultsAndEachSideSeesOnlyItsTurn)
{
    FrameHandOff h;
    EXPECT_TRUE (seen (h) == (Seen { true, false, false }));

    h.frameWritten();
    EXPECT_TRUE (seen (h) == (Seen { false, true, false })) << "the audio thread may neither write nor collect";

    h.resultsWritten();
    EXPECT_TRUE (seen (h) == (Seen { false, false, true })) << "the analysis side has nothing to do";

    h.resultsCollected();
    EXPECT_TRUE (seen (h) == (Seen { true, false, false }));

    // A reset drops whatever was in flight, from either state.
    h.frameWritten();
    h.reset();
    EXPECT_TRUE (seen (h) == (Seen { true, false, false }));
    h.frameWritten();
    h.resultsWritten();
    h.reset();
    EXPECT_TRUE (seen (h) == (Seen { true, false, false }));
}

TEST (FrameHandOff, frameAndResultsCrossBetweenTwoThreadsWholeAndInOrder)
{
    // The audio side writes numbered frames and never waits; the analysis side sums each frame.
    // Every result collected must be the sum of a whole frame, the frames in the order written.
    FrameHandOff h;
    std::array<int, 4096> frame {};
    struct Results { int frameNumber = -1; long long sum = 0; } results;

    std::atomic<bool> done { false };
    std::thread analysis ([&]
    {
        while (! done.load())
        {
            if (! h.holdsFrame())
            {
                std::this_thread::yield();
                continue;
            }
            long long sum = 0;
            for (auto x : frame)
                sum += x;
            results = { frame[0], sum };
            h.resultsWritten();
        }
    });

    int written = 0, collected = 0, lastCollected = -1, skippedHops = 0;
    // Each crossing needs both threads scheduled in turn: beside busy threads a few milliseconds
    // each, so the deadline is one only a hang reaches.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (180);
    while (collected < 2000 && std::chrono::steady_clock::now() < deadline)
    {
        if (h.holdsResults())
        {
            EXPECT_EQ (results.sum, (long long) results.frameNumber * (long long) frame.size()) << "torn frame " << results.frameNumber;
            EXPECT_GT (results.frameNumber, lastCollected);
            lastCollected = results.frameNumber;
            ++collected;
            h.resultsCollected();
        }

        if (h.isIdle())
        {
            frame.fill (written++);
            h.frameWritten();
        }
        else
        {
            ++skippedHops;   // the analysis is busy: this hop goes by without a frame
        }
    }

    done = true;
    analysis.join();
    EXPECT_EQ (collected, 2000);
    EXPECT_EQ (lastCollected, collected - 1) << "each frame written was collected once, none lost between";
    RecordProperty ("skipped_hops", skippedHops);
}
