// Many instances in one host process: 24 tracks, each playing on an audio thread of its own at
// real time, share the registry's 24 entries and the one analysis thread; a 25th runs without
// an entry. ARDIX_MANY_INSTANCES_SECONDS shortens the minute (label "instances").

#include "LinkTestBlocks.h"
#include "Subprocess.h"
#include "link/SharedBlock.h"
#include "PlayHeads.h"
#include "processor/KeyProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <sstream>
#include <thread>
#include <time.h>

using merok::KeyProcessor;
using ardix::test::PlayingHead;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    double processCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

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
            const auto threadBefore = threadCpuSeconds();
            const auto blocks = (juce::int64) (seconds * sampleRate / blockSize);

            for (juce::int64 b = 0; b < blocks; ++b)
            {
                std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) ((double) (b * blockSize) * 1e6 / sampleRate)));
                for (int i = 0; i < blockSize; ++i)
                {
                    const double t = (double) (head.position + i) / sampleRate;
                    float s = 0.0f;
                    for (auto f : frequencies)
                        s += 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * f * t);
                    block.setSample (0, i, s);
                    block.setSample (1, i, s);
                }
                const auto before = threadCpuSeconds();
                processor.processBlock (block, midi);
                processingSeconds += threadCpuSeconds() - before;
                for (int ch = 0; ch < 2; ++ch)
                    finite = finite && std::isfinite (block.getMagnitude (ch, 0, blockSize));
                head.position += blockSize;
            }
            threadSeconds = threadCpuSeconds() - threadBefore;
        }

        PlayingHead head { sampleRate };
        KeyProcessor processor;
        std::vector<double> frequencies;
        double processingSeconds = 0.0;   // in processBlock
        double threadSeconds = 0.0;       // the whole audio thread, making its signal included
        bool finite = true;
    };

    /** ardix-link's list of this process's registry: entry -> state and name. */
    std::map<std::string, std::pair<std::string, std::string>> listed (std::string* full = nullptr)
    {
        int status = -1;
        const auto text = ardix::test::run ({ ardix::test::linkTool(), "--test-tag", merok::link::testBlockTag(), "list" }, &status);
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

TEST (ManyInstances, twentyFourPlayingAtOnceStayLiveTheAnalysisKeepsUpAndA25thRunsWithoutAnEntry)
{
    const double seconds = juce::jmax (5.0, juce::SystemStats::getEnvironmentVariable ("ARDIX_MANY_INSTANCES_SECONDS", "60").getDoubleValue());

    std::vector<std::unique_ptr<Track>> tracks;
    std::set<int> slots;
    for (int i = 0; i < 25; ++i)
    {
        tracks.push_back (std::make_unique<Track> (i));
        slots.insert (tracks.back()->processor.linkSlot());
    }
    // 24 entries, each its own; the 25th has none.
    EXPECT_EQ (tracks[24]->processor.linkSlot(), -1);
    slots.erase (-1);
    ASSERT_EQ (slots.size(), 24u);

    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);
    const auto processBefore = processCpuSeconds();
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
    const auto processCpu = processCpuSeconds() - processBefore;

    ASSERT_GE (looks, 1);
    EXPECT_EQ (allLiveLooks, looks);

    // The 25th is absent from the list, and ardix-link says that the registry is full.
    std::string text;
    const auto rows = listed (&text);
    ASSERT_EQ (rows.size(), 24u);
    for (const auto& row : rows)
        EXPECT_NE (row.second.second.rfind ("Track 25", 0), 0u) << row.first;
    EXPECT_NE (text.find ("# all 24 entries are live"), std::string::npos) << text;

    // The shared analysis thread kept up: every hop of every track was analysed, but for the
    // last two, whose frames may still be in analysis when the audio stops. (Beside the whole
    // suite on a busy machine, a track may end one frame short; none has been more.)
    const int hops = (int) ((juce::int64) (seconds * sampleRate / blockSize) * blockSize / merok::HarmonyTracker::hopSize);
    double processing = 0.0, audioThreadsCpu = 0.0;
    for (auto& track : tracks)
    {
        EXPECT_TRUE (track->finite);
        EXPECT_GE (track->processor.harmonyTracker().snapshot().sliceCount, hops - 2) << "entry " << track->processor.linkSlot();
        processing += track->processingSeconds;
        audioThreadsCpu += track->threadSeconds;
    }

    // Per instance, in % of a core: its processBlock, and its share of the other threads of the
    // process (the analysis thread above all, the timers).
    const double perInstanceProcessing = 100.0 * processing / 25.0 / seconds;
    const double perInstanceElsewhere = 100.0 * (processCpu - audioThreadsCpu) / 25.0 / seconds;
    std::cout << "CPU per instance, 25 playing at 48 kHz in 512-sample blocks: processBlock " << perInstanceProcessing
              << " % of a core, other threads " << perInstanceElsewhere << " %\n";
    RecordProperty ("process_block_cpu_percent_per_instance", juce::String (perInstanceProcessing, 3).toStdString());
    RecordProperty ("other_threads_cpu_percent_per_instance", juce::String (perInstanceElsewhere, 3).toStdString());
}
