#include "analysis/HarmonyTracker.h"
#include "TestAudio.h"
#include "TrackerFeed.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <limits>

using merok::HarmonyTracker;
using ardix::test::tones;
using ardix::test::feed;

namespace
{
    int keyOf (const HarmonyTracker::Snapshot& s) { return s.tonic + (s.minor ? 12 : 0); }

    int countThreadsNamed (const std::string& name)
    {
        int count = 0;
        if (auto* dir = opendir ("/proc/self/task"))
        {
            while (auto* entry = readdir (dir))
            {
                std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
                std::string line;
                if (std::getline (comm, line) && line == name)
                    ++count;
            }
            closedir (dir);
        }
        return count;
    }

    /** The thread count once it settles: a new thread names itself shortly after it starts
        (30 s: a deadline only a hang reaches). */
    int settledThreadCount (const std::string& name, int expected)
    {
        for (int i = 0; i < 3000 && countThreadsNamed (name) != expected; ++i)
            juce::Thread::sleep (10);
        return countThreadsNamed (name);
    }
}

TEST (HarmonyTracker, snapshotRightAfterPrepareReadsCMajorWithNoConfidence)
{
    HarmonyTracker tracker;
    tracker.prepare (48000.0);
    feed (tracker, tones ({ { 440.0, 0.5f } }, 3.0, 48000.0));   // results of an earlier run must not leak
    ASSERT_GT (tracker.snapshot().sliceCount, 0);
    tracker.prepare (44100.0);

    const auto s = tracker.snapshot();
    EXPECT_EQ (s.tonic, 0);
    EXPECT_FALSE (s.minor);
    EXPECT_EQ (s.confidence, 0.0f);
    EXPECT_EQ (s.tuningCents, 0.0f);
    EXPECT_EQ (s.sliceCount, 0);
}

TEST (HarmonyTracker, sineOf440HzIsPitchClassAAndTunedAt0Cents)
{
    HarmonyTracker tracker;
    tracker.prepare (44100.0);
    feed (tracker, tones ({ { 440.0, 0.5f } }, 20.0));

    EXPECT_NEAR (tracker.snapshot().tuningCents, 0.0f, 0.5f);
    // A lone A correlates best with the keys whose tonic or fifth is A, never with a key far from it.
    const auto s = tracker.snapshot();
    EXPECT_TRUE (keyOf (s) == 9 || keyOf (s) == 21 || keyOf (s) == 2 || keyOf (s) == 14) << keyOf (s);
}

TEST (HarmonyTracker, tuningFollowsTheDeviationFromA440)
{
    struct Case { double hz; float cents; double rate; };
    const Case cases[] { { 440.0, 0.0f, 44100.0 }, { 445.0, 19.56f, 44100.0 }, { 445.0, 19.56f, 48000.0 }, { 432.0, -31.77f, 44100.0 } };

    for (const auto& c : cases)
    {
        HarmonyTracker tracker;
        tracker.prepare (c.rate);
        feed (tracker, tones ({ { c.hz, 0.5f } }, 20.0, c.rate));
        EXPECT_NEAR (tracker.snapshot().tuningCents, c.cents, 0.5f) << c.hz << " Hz at " << c.rate;
    }
}

TEST (HarmonyTracker, sinesOutsideTheSearchBandLeaveNoKeyAndNoTuning)
{
    for (double hz : { 80.0, 5000.0 })
    {
        HarmonyTracker tracker;
        tracker.prepare (44100.0);
        feed (tracker, tones ({ { hz, 0.5f } }, 5.0));
        EXPECT_EQ (tracker.snapshot().confidence, 0.0f) << hz;
        EXPECT_EQ (tracker.snapshot().tuningCents, 0.0f) << hz;
        EXPECT_GT (tracker.snapshot().sliceCount, 8) << hz;
    }
}

TEST (HarmonyTracker, keySurvivesTheMusicStopping)
{
    HarmonyTracker tracker;
    tracker.prepare (44100.0);
    // E minor: E, G, B with a low E.
    feed (tracker, tones ({ { 82.41, 0.3f }, { 164.81, 0.3f }, { 196.0, 0.25f }, { 246.94, 0.25f }, { 329.63, 0.2f } }, 10.0));
    const auto playing = tracker.snapshot();
    ASSERT_GT (playing.confidence, 0.05f);

    feed (tracker, std::vector<float> (44100 * 30, 0.0f));
    const auto stopped = tracker.snapshot();
    EXPECT_EQ (keyOf (stopped), keyOf (playing));
    EXPECT_NEAR (stopped.confidence, playing.confidence, 1e-3f);
}

namespace
{
    /** A client of the analysis thread that holds it until released. */
    struct Blocker : juce::TimeSliceClient
    {
        int useTimeSlice() override
        {
            std::unique_lock<std::mutex> lock (mutex);
            entered = true;
            changed.notify_all();
            changed.wait (lock, [this] { return released; });
            return 10000;
        }

        void waitUntilHolding()
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this] { return entered; });
        }

        void release()
        {
            std::lock_guard<std::mutex> lock (mutex);
            released = true;
            changed.notify_all();
        }

        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, released = false;
    };
}

TEST (HarmonyTracker, aBusyAnalysisThreadMakesHopsSkipInsteadOfWaiting)
{
    HarmonyTracker tracker;
    tracker.prepare (44100.0);

    Blocker blocker;
    tracker.analysisThread().addTimeSliceClient (&blocker);
    blocker.waitUntilHolding();

    // Forty hops while the thread is held: the audio side must go through all of them.
    const auto music = tones ({ { 261.63, 0.3f }, { 329.63, 0.3f }, { 392.0, 0.3f } }, 40 * 2048 / 44100.0);
    for (auto sample : music)
        tracker.push (sample);

    blocker.release();
    tracker.analysisThread().removeTimeSliceClient (&blocker);

    feed (tracker, tones ({ { 261.63, 0.3f } }, 4 * 2048 / 44100.0));
    EXPECT_LE (tracker.snapshot().sliceCount, 4);   // the held frame and a few after: the rest were skipped
    EXPECT_GE (tracker.snapshot().sliceCount, 1);
}

TEST (HarmonyTracker, trackersShareOneAnalysisThreadThatStopsWithTheLast)
{
    ASSERT_EQ (countThreadsNamed ("Ardix analysis"), 0);
    {
        HarmonyTracker first, second;
        EXPECT_EQ (&first.analysisThread(), &second.analysisThread());
        first.prepare (44100.0);
        second.prepare (48000.0);
        EXPECT_EQ (settledThreadCount ("Ardix analysis", 1), 1);

        feed (first, tones ({ { 440.0, 0.5f } }, 1.0));
        {
            HarmonyTracker third;
            third.prepare (44100.0);
            EXPECT_EQ (settledThreadCount ("Ardix analysis", 1), 1);
        }
        EXPECT_EQ (settledThreadCount ("Ardix analysis", 1), 1);   // the others still hold it
    }
    EXPECT_EQ (countThreadsNamed ("Ardix analysis"), 0);   // stopped and joined with the last tracker
}

TEST (HarmonyTracker, aStraySampleOrADcOffsetLeavesTheKeyAsWithout)
{
    // E minor: E, G, B with a low E.
    const auto music = tones ({ { 82.41, 0.3f }, { 164.81, 0.3f }, { 196.0, 0.25f }, { 246.94, 0.25f }, { 329.63, 0.2f } }, 15.0);
    HarmonyTracker clean;
    clean.prepare (44100.0);
    feed (clean, music);
    ASSERT_GT (clean.snapshot().confidence, 0.05f);

    struct Case { const char* name; float stray; float offset; };
    const Case cases[] { { "1e20", 1e20f, 0.0f }, { "inf", std::numeric_limits<float>::infinity(), 0.0f },
                         { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f }, { "DC 0.4", 0.0f, 0.4f } };

    for (const auto& c : cases)
    {
        auto input = music;
        for (auto& x : input)
            x += c.offset;
        input[44100 * 5] += c.stray;

        HarmonyTracker tracker;
        tracker.prepare (44100.0);
        feed (tracker, input);
        EXPECT_EQ (keyOf (tracker.snapshot()), keyOf (clean.snapshot())) << c.name;
        EXPECT_NEAR (tracker.snapshot().confidence, clean.snapshot().confidence, 0.02f) << c.name;
        EXPECT_EQ (tracker.snapshot().sliceCount, clean.snapshot().sliceCount) << c.name;
    }
}

TEST (HarmonyTracker, blocksOfAnySizeGiveTheSnapshotsOfSampleBySample)
{
    // Music over a DC offset, a stray sample among it: each frame's offset and its check for
    // absurd samples must be those of exactly its own 8192 samples.
    auto music = tones ({ { 110.0, 0.3f }, { 220.0, 0.3f }, { 277.18, 0.25f }, { 329.63, 0.25f } }, 12.0);
    for (size_t i = 0; i < music.size(); ++i)
        music[i] += 0.3f * (float) (i / 30000 % 3);
    music[44100 * 6 + 17] = 1e20f;

    HarmonyTracker bySample, inBlocks;
    bySample.prepare (44100.0);
    inBlocks.prepare (44100.0);

    juce::Random random (6);
    for (size_t start = 0; start < music.size();)
    {
        // At most one hop per block, each frame analysed before the next hop, in both.
        const auto n = std::min ((size_t) (1 + random.nextInt (HarmonyTracker::hopSize)), music.size() - start);
        inBlocks.push (music.data() + start, (int) n);
        inBlocks.analyseWaitingFrame();
        for (size_t i = start; i < start + n; ++i)
        {
            bySample.push (music[i]);
            bySample.analyseWaitingFrame();
        }
        start += n;

        const auto a = inBlocks.snapshot(), b = bySample.snapshot();
        ASSERT_TRUE (a.tonic == b.tonic && a.minor == b.minor && a.confidence == b.confidence
                     && a.tuningCents == b.tuningCents && a.sliceCount == b.sliceCount) << "at sample " << start;
    }
    EXPECT_EQ (keyOf (inBlocks.snapshot()), 9);   // A major
    EXPECT_GT (inBlocks.snapshot().sliceCount, 250);
}
