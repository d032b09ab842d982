/*
 * Checks the key tracker and the parts it is built from: the spectrum fold, the key search, and
 * the analysis thread that trackers share. Most tests use feed, which analyses waiting frames on
 * the test's own thread and so gives repeatable snapshots. The busy-thread test pushes samples
 * directly instead, because there the shared thread has to fall behind. Thread lifetime is
 * observed from outside, by counting the process's threads by name.
 */
#include "analysis/FrameFold.h"
#include "analysis/HarmonyTracker.h"
#include "analysis/KeyDecision.h"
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
    // Folds tonic and mode into one code from 0 to 23: E minor is 4 + 12 = 16.
    int keyOf (const HarmonyTracker::Snapshot& s) { return s.tonic + (s.minor ? 12 : 0); }

    // Reads thread names from Linux's /proc. The kernel keeps only 15 characters of a name, so a
    // longer one would never match; "Ardix analysis" has 14. A thread that ends during the listing
    // leaves nothing to read and is not counted.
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

    /** The thread count once it settles: a new thread names itself shortly after it starts. */
    int settledThreadCount (const std::string& name, int expected)
    {
        // Polls for up to about two seconds (200 times 10 ms), then returns whatever count it
        // finds, so a wrong count fails the caller's check instead of hanging the test.
        for (int i = 0; i < 200 && countThreadsNamed (name) != expected; ++i)
            juce::Thread::sleep (10);
        return countThreadsNamed (name);
    }

    // The neighbours of the raised bin are zero, so it is the only possible peak.
    std::vector<float> magnitudesWithPeakAt (int bin, float height = 100.0f)
    {
        std::vector<float> m (4097, 0.0f);
        m[(size_t) bin] = height;
        return m;
    }

    float chromaSum (const merok::FrameFold& fold)
    {
        float sum = 0.0f;
        for (auto v : fold.chroma) sum += v;
        return sum;
    }
}

TEST (HarmonyTracker, snapshotRightAfterPrepareReadsCMajorWithNoConfidence)
{
    HarmonyTracker tracker;
    tracker.prepare (48000.0);
    feed (tracker, tones ({ { 440.0, 0.5f } }, 3.0, 48000.0));   // results of an earlier run must not leak
    // Makes sure there is an earlier result to leak; otherwise the checks after the second prepare
    // would prove nothing.
    ASSERT_GT (tracker.snapshot().sliceCount, 0);
    tracker.prepare (44100.0);

    const auto s = tracker.snapshot();
    EXPECT_EQ (s.tonic, 0);
    EXPECT_FALSE (s.minor);
    EXPECT_EQ (s.confidence, 0.0f);
    EXPECT_EQ (s.tuningCents, 0.0f);
    EXPECT_EQ (s.sliceCount, 0);
}

// The pairs sit on either side of each band edge. At 44.1 kHz bins 15 and 16 are 80.7 and 86.1 Hz,
// and bin 779 is 4194 Hz. At 4000 Hz the whole spectrum ends at 2000 Hz, so the limit comes from
// the array: bin 4095 still has bin 4096 above it.
TEST (FrameFold, peakSearchCoversBins16To779At44100And15To715At48000)
{
    struct Case { double rate; int bin; bool counted; };
    const Case cases[] { { 44100.0, 15, false }, { 44100.0, 16, true }, { 44100.0, 779, true }, { 44100.0, 780, false },
                         { 48000.0, 14, false }, { 48000.0, 15, true }, { 48000.0, 715, true }, { 48000.0, 716, false },
                         { 4000.0, 4095, true } };   // below 8400 Hz the bound stops at the last bin with an upper neighour

    for (const auto& c : cases)
    {
        const auto m = magnitudesWithPeakAt (c.bin);
        EXPECT_EQ (chromaSum (merok::foldSpectrum (m.data(), c.rate)) > 0.0f, c.counted) << c.rate << " Hz, bin " << c.bin;
    }
}

// The peak is at 538 Hz, well inside the band, so its height of 0.5 is what keeps it out. The
// tuning sums must stay at zero too, or quiet frames would pull the tuning.
TEST (FrameFold, quietFrameContributesNothing)
{
    const auto m = magnitudesWithPeakAt (100, 0.5f);
    const auto fold = merok::foldSpectrum (m.data(), 44100.0);
    EXPECT_EQ (chromaSum (fold), 0.0f);
    EXPECT_EQ (fold.tuningRe, 0.0);
    EXPECT_EQ (fold.tuningIm, 0.0);
}

TEST (HarmonyTracker, sineOf440HzIsPitchClassAAndTunedAt0Cents)
{
    HarmonyTracker tracker;
    tracker.prepare (44100.0);
    feed (tracker, tones ({ { 440.0, 0.5f } }, 20.0));

    EXPECT_NEAR (tracker.snapshot().tuningCents, 0.0f, 0.5f);
    // A lone A correlates best with the keys whose tonic or fifth is A, never with a key far from it.
    const auto s = tracker.snapshot();
    // 9 and 21 are A major and A minor; 2 and 14 are D major and D minor, whose fifth is A.
    EXPECT_TRUE (keyOf (s) == 9 || keyOf (s) == 21 || keyOf (s) == 2 || keyOf (s) == 14) << keyOf (s);
}

// Cents are 1200 * log2(hz / 440): 445 Hz gives 19.56 and 432 Hz gives -31.77. The 445 Hz case
// runs at two sample rates because the reading must not depend on the rate.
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

// 440 Hz falls between bins, at 81.7, so its energy spreads over neighbours; the window keeps that
// spread narrow enough for no other pitch class to receive any. Pitch classes count from C, which
// makes A number 9.
TEST (FrameFold, sineAtAFoldsIntoPitchClass9Only)
{
    // A real spectrum: one frame of a 440 Hz sine through the tracker's own window and FFT scale.
    const auto signal = tones ({ { 440.0, 0.5f } }, 8192.0 / 44100.0);
    juce::dsp::FFT fft (13);
    std::vector<float> data (16384, 0.0f), m (4097);
    for (size_t n = 0; n < 8192; ++n)
        data[n] = signal[n] * (0.5f - 0.5f * std::cos ((float) n * 6.2831855f / 8192.0f));
    fft.performRealOnlyForwardTransform (data.data(), true);
    for (size_t k = 0; k < m.size(); ++k)
        m[k] = std::hypot (data[2 * k], data[2 * k + 1]);

    const auto fold = merok::foldSpectrum (m.data(), 44100.0);
    for (size_t p = 0; p < 12; ++p)
        EXPECT_EQ (fold.chroma[p] > 0.0f, p == 9) << "pitch class " << p;
}

// At 44.1 kHz 80 Hz falls near bin 14.9, below the first searched bin, and 5000 Hz near bin 929,
// above the last. The slice count shows that frames were analysed, so the zeros do not come from
// an idle tracker.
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

TEST (KeySearch, tiesKeepTheEarlierTrialAndAnEmptyChromaKeepsTheKeyWithNoConfidence)
{
    std::array<float, 12> flat;
    flat.fill (1.0f);   // every score is 0: C major is the first trial
    EXPECT_EQ (merok::bestKey (merok::keyScores (flat)), 0);

    std::array<float, 12> empty {};
    merok::KeyDecision decision;
    // The previous key is F minor at 0.7. With nothing to judge, the key stays but its confidence
    // drops to 0 and is not carried over.
    const auto kept = decision.decide (empty, { 5, true, 0.7f }, 0.2f);
    EXPECT_EQ (kept.tonic, 5);
    EXPECT_TRUE (kept.minor);
    EXPECT_EQ (kept.confidence, 0.0f);
}

TEST (KeySearch, rotatedProfilesAreFoundWithFullConfidence)
{
    for (int key = 0; key < 24; ++key)
    {
        const auto& profile = key < 12 ? merok::majorProfile : merok::minorProfile;
        std::array<float, 12> chroma {};
        // Rotates the profile so that its tonic entry lands on the key's pitch class; for key 16,
        // entry 0 goes to (0 + 16) % 12 = 4, which is E. The added 3 shifts all entries alike and
        // must not lower the confidence.
        for (int i = 0; i < 12; ++i)
            chroma[(size_t) ((i + key) % 12)] = profile[(size_t) i] + 3.0f;

        const auto scores = merok::keyScores (chroma);
        EXPECT_EQ (merok::bestKey (scores), key);
        EXPECT_FLOAT_EQ (merok::confidenceOf (scores[(size_t) key]), 1.0f);
    }
}

// Thirty seconds of silence, three times the length of the music, must neither replace the key nor
// wear down its confidence. The check on the playing confidence rules out a key that was only a
// default.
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
        // Runs on the analysis thread and occupies it until release. The wait gives up the mutex,
        // so the test thread can still take it. The return value asks for the next call in 10000
        // ms, which keeps the client out of the way afterwards.
        int useTimeSlice() override
        {
            std::unique_lock<std::mutex> lock (mutex);
            entered = true;
            changed.notify_all();
            changed.wait (lock, [this] { return released; });
            return 10000;
        }

        // Checks a flag and not just the notification, so it also returns if the thread entered
        // before this call.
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

        // Guards both flags, which are written and read on different threads.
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
    // Without this wait the thread could still analyse some of the frames pushed below, before it
    // reaches the blocker.
    blocker.waitUntilHolding();

    // Forty hops while the thread is held: the audio side must go through all of them.
    const auto music = tones ({ { 261.63, 0.3f }, { 329.63, 0.3f }, { 392.0, 0.3f } }, 40 * 2048 / 44100.0);
    // Uses push alone, since feed would analyse the frames here and hide the skipping. If push
    // waited for the thread, this loop would never end, because the release comes after it.
    for (auto sample : music)
        tracker.push (sample);

    // The release must come first: removing a client waits for its running callback, which returns
    // only once released. The removal must then happen before the blocker goes out of scope, as
    // the thread holds a pointer to it.
    blocker.release();
    tracker.analysisThread().removeTimeSliceClient (&blocker);

    feed (tracker, tones ({ { 261.63, 0.3f } }, 4 * 2048 / 44100.0));
    EXPECT_LE (tracker.snapshot().sliceCount, 4);   // the held frame and a few after: the rest were skipped
    EXPECT_GE (tracker.snapshot().sliceCount, 1);
}

TEST (HarmonyTracker, trackersShareOneAnalysisThreadThatStopsWithTheLast)
{
    // The counts below start from zero, so no tracker from elsewhere in the process may still be
    // alive.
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
    // Counted once, without polling: the thread must already be gone when the last destructor
    // returns.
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

    // The stray value is added to one sample, five seconds in; the offset is added to all of them.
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
        // A NaN or infinity that got into a running sum would stay there for good, so ten more
        // seconds of music would not bring the key back. The equal slice count also demands that
        // the bad sample costs no frames.
        EXPECT_EQ (keyOf (tracker.snapshot()), keyOf (clean.snapshot())) << c.name;
        EXPECT_NEAR (tracker.snapshot().confidence, clean.snapshot().confidence, 0.02f) << c.name;
        EXPECT_EQ (tracker.snapshot().sliceCount, clean.snapshot().sliceCount) << c.name;
    }
}
