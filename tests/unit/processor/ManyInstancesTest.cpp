// Many instances in one host process: 24 tracks, each playing on an audio thread of its own at
// real time, share the registry's 24 entries and the one analysis thread; a 25th runs without
// an entry. ARDIX_MANY_INSTANCES_SECONDS shortens the minute (label "instances").
// Nothing here depends on the machine's speed: the analysis thread may skip frames when it falls
// behind (by design), so the tests ask for what must hold however busy the machine is. What the
// instances cost is measured by the benchmark manyInstancesAtRealTime.

#include "LinkTestBlocks.h"
#include "Subprocess.h"
#include "link/Registry.h"
#include "link/SharedBlock.h"
#include "PlayHeads.h"
#include "processor/KeyProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using merok::KeyProcessor;
using ardix::test::PlayingHead;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** One track: its processor, and the audio thread that plays it at real time. */
    struct Track
    {
        explicit Track (int index)
        {
            processor.setPlayHead (&head);
            juce::AudioProcessor::TrackProperties properties;
            properties.name = "Track " + juce::String (index + 1);
            processor.updateTrackProperties (properties);
            processor.prepareToPlay (sampleRate, blockSize);
            // A triad of its own, a semitone apart from the next track's.
            for (int note : { 0, 4, 7 })
                frequencies.push_back (220.0 * std::pow (2.0, (index % 12 + note) / 12.0));
        }

        void play (std::chrono::steady_clock::time_point start, double seconds)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            const auto blocks = (juce::int64) (seconds * sampleRate / blockSize);

            for (juce::int64 b = 0; b < blocks; ++b)
            {
                std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) ((double) (b * blockSize) * 1e6 / sampleRate)));
                playBlock (block, midi);
                blocksPlayed.store (b + 1);
            }
        }

        /** Plays on, a block every 5 ms, until the key is published; false if the deadline passes first. */
        bool playUntilAKeyIsPublished (std::chrono::steady_clock::time_point deadline)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            while (! publishedAKey())
            {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                playBlock (block, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
            return true;
        }

        void playBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (double) (head.position + i) / sampleRate;
                float s = 0.0f;
                for (auto f : frequencies)
                    s += 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * f * t);
                block.setSample (0, i, s);
                block.setSample (1, i, s);
            }
            processor.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                finite = finite && std::isfinite (block.getMagnitude (ch, 0, blockSize));
            head.position += blockSize;
        }

        /** A block of no samples, as a host sends to an instance it keeps going while the
            others are set up: it beats the registry entry. [before the audio thread starts] */
        void keepEntryLive()
        {
            juce::AudioBuffer<float> none (2, 0);
            juce::MidiBuffer midi;
            processor.processBlock (none, midi);
        }

        /** Whether the key is published, to the panel and in the registry entry. */
        bool publishedAKey()
        {
            const int shown = processor.published().keyCode;
            const int slot = processor.linkSlot();
            return shown >= 0 && (slot < 0 || merok::link::registryBlock()->entries[slot].keyCode.load() == shown);
        }

        PlayingHead head { sampleRate };
        KeyProcessor processor;
        std::vector<double> frequencies;
        std::atomic<juce::int64> blocksPlayed { 0 };
        bool finite = true;
    };

    /** ardix-link's list of this process's registry: entry -> state and name. */
    std::map<std::string, std::pair<std::string, std::string>> listed (std::string* full = nullptr)
    {
        int status = -1;
        // Its notes (on standard error) with the table.
        const auto text = ardix::test::run ({ "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", ardix::test::linkTool(), "--test-tag",
                                              merok::link::testBlockTag(), "list" }, &status);
        EXPECT_EQ (status, 0);
        if (full != nullptr)
            *full = text;
        std::map<std::string, std::pair<std::string, std::string>> rows;
        std::istringstream in (text);
        for (std::string line; std::getline (in, line);)
        {
            std::vector<std::string> f;
            std::istringstream cells (line);
            for (std::string cell; std::getline (cells, cell, '\t');)
                f.push_back (cell);
            if (f.size() > 4 && f[0] != "entry" && f[0][0] != '#')
                rows[f[0]] = { f[1], f[4] };
        }
        return rows;
    }
}

TEST (ManyInstances, twentyFourPlayingAtOnceStayLiveEachShowsAKeyAndA25thRunsWithoutAnEntry)
{
    const double seconds = juce::jmax (5.0, juce::SystemStats::getEnvironmentVariable ("ARDIX_MANY_INSTANCES_SECONDS", "60").getDoubleValue());

    std::vector<std::unique_ptr<Track>> tracks;
    std::set<int> slots;
    for (int i = 0; i < 25; ++i)
    {
        // An entry without a block for 3 s is free to claim, and a busy machine can take that
        // long to set up the tracks before: they beat their entries meanwhile, as in a host.
        for (auto& track : tracks)
            track->keepEntryLive();
        tracks.push_back (std::make_unique<Track> (i));
        slots.insert (tracks.back()->processor.linkSlot());
    }
    // 24 entries, each its own; the 25th has none.
    EXPECT_EQ (tracks[24]->processor.linkSlot(), -1);
    slots.erase (-1);
    ASSERT_EQ (slots.size(), 24u);

    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);
    std::vector<std::thread> audioThreads;
    for (auto& track : tracks)
        audioThreads.emplace_back ([&track, start, seconds] { track->play (start, seconds); });

    // The message thread meanwhile: each processor's 200 ms timer, and another process listing
    // the registry every few seconds: all 24 entries live whenever it looks.
    int looks = 0, allLiveLooks = 0;
    for (auto tick = start; tick < start + std::chrono::milliseconds ((juce::int64) (seconds * 1000.0)) - std::chrono::milliseconds (500);
         tick += std::chrono::milliseconds (200))
    {
        std::this_thread::sleep_until (tick);
        for (auto& track : tracks)
            track->processor.timerCallback();
        if (tick >= start + std::chrono::seconds (1 + 5 * looks))
        {
            const auto rows = listed();
            ++looks;
            int live = 0;
            for (const auto& row : rows)
                live += row.second.first == "live" ? 1 : 0;
            allLiveLooks += live == 24 ? 1 : 0;
            EXPECT_EQ (live, 24) << "look " << looks;
        }
    }
    for (auto& thread : audioThreads)
        thread.join();

    ASSERT_GE (looks, 1);
    EXPECT_EQ (allLiveLooks, looks);

    // The 25th is absent from the list, and ardix-link says that the registry is full.
    std::string text;
    const auto rows = listed (&text);
    ASSERT_EQ (rows.size(), 24u);
    for (const auto& row : rows)
        EXPECT_NE (row.second.second.rfind ("Track 25", 0), 0u) << row.first;
    EXPECT_NE (text.find ("ardix-link: all 24 entries are live"), std::string::npos) << text;

    // The shared analysis thread served every track: each one shows a key, in the panel and in
    // its entry. (How many of its frames it analysed depends on the machine: a busy one skips
    // some, and may come to a track's key only after its minute of music.)
    const auto keyDeadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    for (auto& track : tracks)
    {
        EXPECT_TRUE (track->playUntilAKeyIsPublished (keyDeadline)) << "entry " << track->processor.linkSlot();
        EXPECT_GT (track->processor.harmonyTracker().snapshot().sliceCount, 8) << "entry " << track->processor.linkSlot();
        EXPECT_TRUE (track->finite);
    }
}

namespace
{
    /** Another client of the analysis thread that keeps it busy, as a machine too busy for it
        would: it holds the thread until released, then for 100 ms of every slice it gets, so
        that the trackers' frames are analysed at most ten times a second. */
    struct AnalysisHog : juce::TimeSliceClient
    {
        int useTimeSlice() override
        {
            {
                std::unique_lock<std::mutex> lock (mutex);
                holding = true;
                changed.notify_all();
                changed.wait (lock, [this] { return released; });
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            return 0;
        }

        bool waitUntilHolding()
        {
            std::unique_lock<std::mutex> lock (mutex);
            return changed.wait_for (lock, std::chrono::seconds (60), [this] { return holding; });
        }

        void release()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            released = true;
            changed.notify_all();
        }

        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false, released = false;
    };
}

TEST (ManyInstances, twentyFourPlayingWhileTheAnalysisThreadIsStarvedNeverStallAndEachStillShowsAKey)
{
    const double seconds = 20.0;
    std::vector<std::unique_ptr<Track>> tracks;
    for (int i = 0; i < 24; ++i)
        tracks.push_back (std::make_unique<Track> (i));

    auto& analysisThread = tracks[0]->processor.harmonyTracker().analysisThread();
    AnalysisHog hog;
    analysisThread.addTimeSliceClient (&hog);
    ASSERT_TRUE (hog.waitUntilHolding());

    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);
    std::vector<std::thread> audioThreads;
    for (auto& track : tracks)
        audioThreads.emplace_back ([&track, start, seconds] { track->play (start, seconds); });

    // While the analysis thread is held, every track plays on: two seconds each, within a
    // deadline only a hang reaches (an audio thread that waited for the analysis would hang).
    const auto twoSeconds = (juce::int64) (2.0 * sampleRate / blockSize);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    const auto allPlayedTwoSeconds = [&]
    {
        for (auto& track : tracks)
            if (track->blocksPlayed.load() < twoSeconds)
                return false;
        return true;
    };
    while (! allPlayedTwoSeconds() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    const bool playedOnWhileHeld = allPlayedTwoSeconds();
    hog.release();

    for (auto& thread : audioThreads)
        thread.join();
    analysisThread.removeTimeSliceClient (&hog);

    EXPECT_TRUE (playedOnWhileHeld);
    // Starved, the thread skipped some of each track's frames.
    const int hops = (int) ((juce::int64) (seconds * sampleRate / blockSize) * blockSize / merok::HarmonyTracker::hopSize);
    for (auto& track : tracks)
        EXPECT_LT (track->processor.harmonyTracker().snapshot().sliceCount, hops) << "entry " << track->processor.linkSlot();

    // Each track still comes to show a key, in the panel and in its entry: on a machine this busy
    // perhaps only after its 20 s, so it plays on until it does, within a deadline only a hang reaches.
    const auto keyDeadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    for (auto& track : tracks)
    {
        EXPECT_TRUE (track->playUntilAKeyIsPublished (keyDeadline)) << "entry " << track->processor.linkSlot();
        EXPECT_GT (track->processor.harmonyTracker().snapshot().sliceCount, 8) << "entry " << track->processor.linkSlot();
        EXPECT_TRUE (track->finite);
    }
}
