// The audio thread at the buffer a musician records with: 64-sample stereo blocks at 48 kHz,
// the host playing, the suite links on, with the beat module engaged by a controller and without.
// Every block is timed on its own with the thread's CPU clock. Counters, in microseconds:
// mean_us, p999_us (99.9th percentile), max_first_s_us (longest block of the first second, while
// everything is touched for the first time) and max_after_us (longest block after it). The
// budget of one block is 1333 us. The same runs at 512 samples tell the cost that every block
// pays whatever its length from the cost of each sample: mean_per_sample_ns at both sizes.
// The same clock also times, after every block, a copy of the block (a few hundred nanoseconds of
// work): idle_mean_us is what the clock itself adds to each figure, and idle_p999_us and
// idle_max_after_us are the stalls the machine alone causes (interrupts, other processes evicting
// the caches), against which the processor's own spikes are read.
// With ARDIX_BLOCK_TIMES=PATH set, every block's time and the copy's after it go to PATH.plain.64,
// PATH.engaged.64 and the same at 512 (block index, us, copy us, page faults taken in the
// block), to tell periodic work and pages touched late from the machine's stalls.

#include "Controller.h"
#include "DemoSignal.h"
#include "PlayHeads.h"
#include "link/ProductionLink.h"
#include "processor/KeyProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>
#include <optional>
#include <string>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    double threadMicroseconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec * 1.0e-3;
    }

    long minorFaultsOfThisThread()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    }

    using ardix::test::PlayingHead;

    merok::link::prod::Settings engagingSettings()
    {
        merok::link::prod::Settings s {};
        s.highPassHz = 60.0f;
        s.lowPassHz = 9000.0f;
        s.presence = 1.0f;
        s.duckDepthDb = 6.0f;
        s.duckPeriod = 0.5f;
        s.duckShape = 0.85f;
        s.active = 1;
        s.dipsAmount = 1.0f;
        s.bellHz = 700.0f;
        s.bellDb = 3.0f;
        return s;
    }

    void timeSmallBlocks (benchmark::State& state, bool engaged)
    {
        const auto blockSize = (int) state.range (0);
        const auto blocksPerSecond = (int) (rate / blockSize);
        {
            juce::ScopedJuceInitialiser_GUI juce;
            merok::KeyProcessor processor;
            PlayingHead head (rate);
            processor.setPlayHead (&head);
            processor.prepareToPlay (rate, blockSize);

            std::optional<ardix::linktool::Controller> controller;
            if (engaged)
            {
                const auto settings = engagingSettings();
                controller.emplace (merok::link::prod::productionBlock()->entries[processor.linkSlot()], 77,
                                    std::vector<ardix::linktool::Controller::CellSettings> {}, &settings);
            }

            const auto music = ardix::analyse::Demo::render();
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> copy (2, blockSize);
            std::vector<double> micros, idle;
            std::vector<long> faults;
            const int blocks = 20 * blocksPerSecond;   // 20 s of audio per run
            micros.reserve ((size_t) blocks);
            idle.reserve ((size_t) blocks);
            faults.reserve ((size_t) blocks);

            for (auto _ : state)
            {
                micros.clear();
                idle.clear();
                faults.clear();
                for (int b = 0; b < blocks; ++b)
                {
                    const int start = (int) (head.position % (music.getNumSamples() - blockSize));
                    for (int ch = 0; ch < 2; ++ch)
                        block.copyFrom (ch, 0, music, ch, start, blockSize);

                    const auto faultsBefore = minorFaultsOfThisThread();
                    const auto before = threadMicroseconds();
                    processor.processBlock (block, midi);
                    micros.push_back (threadMicroseconds() - before);
                    faults.push_back (minorFaultsOfThisThread() - faultsBefore);

                    const auto beforeCopy = threadMicroseconds();
                    for (int ch = 0; ch < 2; ++ch)
                        copy.copyFrom (ch, 0, block, ch, 0, blockSize);
                    benchmark::DoNotOptimize (copy.getReadPointer (1));
                    idle.push_back (threadMicroseconds() - beforeCopy);
                    head.position += blockSize;

                    if (controller && b % blocksPerSecond == 0)
                        controller->beat();
                }
            }

            const auto report = [&state, blocksPerSecond] (std::vector<double>& figures, const std::string& prefix)
            {
                double sum = 0.0;
                for (auto m : figures)
                    sum += m;
                const auto afterFirstSecond = figures.begin() + blocksPerSecond;
                state.counters[prefix + "max_first_s_us"] = *std::max_element (figures.begin(), afterFirstSecond);
                state.counters[prefix + "max_after_us"] = *std::max_element (afterFirstSecond, figures.end());
                state.counters[prefix + "mean_us"] = sum / (double) figures.size();
                std::sort (figures.begin(), figures.end());
                state.counters[prefix + "p999_us"] = figures[(size_t) ((double) figures.size() * 0.999)];
            };
            if (const char* dump = std::getenv ("ARDIX_BLOCK_TIMES"))
            {
                std::FILE* f = std::fopen ((std::string (dump) + (engaged ? ".engaged." : ".plain.") + std::to_string (blockSize)).c_str(), "w");
                for (size_t i = 0; i < micros.size(); ++i)
                    std::fprintf (f, "%zu %.3f %.3f %ld\n", i, micros[i], idle[i], faults[i]);
                std::fclose (f);
            }
            report (micros, "");
            report (idle, "idle_");
            state.counters["mean_per_sample_ns"] = state.counters["mean_us"] * 1000.0 / blockSize;

            if (controller)
                controller->detach();
        }
    }
}

static void processorSmallBlocks (benchmark::State& state) { timeSmallBlocks (state, false); }
static void processorSmallBlocksBeatEngaged (benchmark::State& state) { timeSmallBlocks (state, true); }
BENCHMARK (processorSmallBlocks)->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (processorSmallBlocksBeatEngaged)->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);
