// Many instances in one host process: 1, 8 and 24 tracks, each played on an audio thread of its
// own at real time (48 kHz, 512-sample blocks), sharing the registry and the one analysis thread,
// while the message thread runs each processor's 200 ms timer. The cost of one instance should
// not grow with the number of instances beside it.
// Counters, in % of one core per instance: audio_pct (its processBlock, thread CPU clock),
// rest_pct (its share of every other thread of the process: the analysis thread, the timers),
// analysis_pct (the analysis thread alone, part of rest_pct); and audio_x1, rest_x1: the same
// figures over those of a single instance measured in the same run (target at 24: 1.3 or less).
// ARDIX_INSTANCES_SECONDS sets the seconds each run plays (10 by default).

#include "PlayHeads.h"
#include "processor/KeyProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    double cpuSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    double playSeconds()
    {
        const auto s = juce::SystemStats::getEnvironmentVariable ("ARDIX_INSTANCES_SECONDS", "10").getDoubleValue();
        return s > 0.0 ? s : 10.0;
    }

    /** One track: its processor, its music (a triad of its own, looped) and its audio thread's figures. */
    struct Track
    {
        explicit Track (int index)
        {
            processor.setPlayHead (&head);
            juce::AudioProcessor::TrackProperties properties;
            properties.name = "Track " + juce::String (index + 1);
            processor.updateTrackProperties (properties);
            processor.prepareToPlay (rate, blockSize);

            music.setSize (1, 4 * 48000);
            for (int i = 0; i < music.getNumSamples(); ++i)
            {
                float s = 0.0f;
                for (int note : { 0, 4, 7 })
                    s += 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * std::pow (2.0, (index % 12 + note) / 12.0) * i / rate);
                music.setSample (0, i, s);
            }
        }

        /** [audio thread] Plays `blocks` blocks, each due at its time after `start`. */
        void play (std::chrono::steady_clock::time_point start, juce::int64 blocks)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            const auto threadBefore = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);

            for (juce::int64 b = 0; b < blocks; ++b)
            {
                std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) ((double) (b * blockSize) * 1e6 / rate)));
                const int from = (int) ((b * blockSize) % (music.getNumSamples() - blockSize));
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, music, 0, from, blockSize);

                const auto before = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
                processor.processBlock (block, midi);
                processingSeconds += cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - before;
                head.position += blockSize;
            }
            threadSeconds = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadBefore;
        }

        ardix::test::PlayingHead head { rate };
        merok::KeyProcessor processor;
        juce::AudioBuffer<float> music;
        double processingSeconds = 0.0;   // in processBlock
        double threadSeconds = 0.0;       // the whole audio thread
    };

    struct PerInstance
    {
        double audioPct = 0.0, restPct = 0.0, analysisPct = 0.0;
    };

    /** Plays `count` tracks at real time for `seconds`; CPU in % of a core per instance. */
    PerInstance playTogether (int count, double seconds)
    {
        std::vector<std::unique_ptr<Track>> tracks;
        for (int i = 0; i < count; ++i)
            tracks.push_back (std::make_unique<Track> (i));

        clockid_t analysisClock {};
        const bool haveAnalysisClock = pthread_getcpuclockid ((pthread_t) tracks[0]->processor.harmonyTracker().analysisThread().getThreadId(),
                                                              &analysisClock) == 0;
        const auto blocks = (juce::int64) (seconds * rate / blockSize);
        const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);
        const auto end = start + std::chrono::microseconds ((juce::int64) ((double) (blocks * blockSize) * 1e6 / rate));
        const auto processBefore = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        const auto analysisBefore = haveAnalysisClock ? cpuSeconds (analysisClock) : 0.0;

        std::vector<std::thread> audioThreads;
        for (auto& track : tracks)
            audioThreads.emplace_back ([&track, start, blocks] { track->play (start, blocks); });

        // The message thread meanwhile: each processor's 200 ms timer.
        for (auto tick = start; tick < end; tick += std::chrono::milliseconds (200))
        {
            std::this_thread::sleep_until (tick);
            for (auto& track : tracks)
                track->processor.timerCallback();
        }
        for (auto& thread : audioThreads)
            thread.join();

        const auto analysisCpu = haveAnalysisClock ? cpuSeconds (analysisClock) - analysisBefore : 0.0;
        const auto processCpu = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        const auto played = (double) (blocks * blockSize) / rate;

        double processing = 0.0, audioThreadsCpu = 0.0;
        for (auto& track : tracks)
        {
            processing += track->processingSeconds;
            audioThreadsCpu += track->threadSeconds;
        }

        const auto percentPerInstance = [&] (double cpu) { return 100.0 * cpu / count / played; };
        return { percentPerInstance (processing), percentPerInstance (processCpu - audioThreadsCpu), percentPerInstance (analysisCpu) };
    }

    /** The single instance's figures of this run, measured once. */
    const PerInstance& single (double seconds)
    {
        static const PerInstance figures = playTogether (1, seconds);
        return figures;
    }
}

static void manyInstancesAtRealTime (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto count = (int) state.range (0);
    const auto seconds = playSeconds();
    const auto& one = single (seconds);

    PerInstance figures;
    for (auto _ : state)
        figures = count == 1 ? one : playTogether (count, seconds);

    state.counters["audio_pct"] = figures.audioPct;
    state.counters["rest_pct"] = figures.restPct;
    state.counters["analysis_pct"] = figures.analysisPct;
    state.counters["audio_x1"] = figures.audioPct / one.audioPct;
    state.counters["rest_x1"] = figures.restPct / one.restPct;
}
BENCHMARK (manyInstancesAtRealTime)->Arg (1)->Arg (8)->Arg (24)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
