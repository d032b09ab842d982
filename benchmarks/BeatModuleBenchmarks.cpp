// Cost of the beat module per stereo block at 48 kHz: fully engaged with every stage on, and
// disengaged (no controller). The counter percent_of_core is the share of one core that one
// stereo instance takes in real time; ns_per_sample is per stereo sample frame (the library prints
// both inverted rates with an "s" after them: read them as plain numbers). x_copy is the time as
// a multiple of the plain copy of a stereo block, measured in the same run (Baseline.h).

#include "Baseline.h"
#include "beat/BeatModule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    using namespace merok::prodfilter;

    constexpr double rate = 48000.0;
    constexpr int largeBlock = 512;
    constexpr int smallBlock = 64;   // the buffer a musician records with

    ChunkTargets everyStageOn()
    {
        ChunkTargets t;
        t.active = true;
        t.highPassHz = 60.0f;
        t.lowPassHz = 9000.0f;
        t.presence = 1.0f;
        t.dips = 1.0f;
        t.bellHz = 700.0f;
        t.bell = 0.3f;
        t.duckDepthDb = 12.0f;
        t.duckPeriod = 0.5f;
        t.duckShape = 0.7f;
        t.duckStereoOffset = 0.25f;
        return t;
    }

    /** What the small-block benchmark of the processor asks for: no resonance dip found. */
    ChunkTargets smallBlockSettings()
    {
        ChunkTargets t;
        t.active = true;
        t.highPassHz = 60.0f;
        t.lowPassHz = 9000.0f;
        t.presence = 1.0f;
        t.bellHz = 700.0f;
        t.bell = 1.0f - std::pow (10.0f, -3.0f / 20.0f);
        t.duckDepthDb = 6.0f;
        t.duckPeriod = 0.5f;
        t.duckShape = 0.85f;
        return t;
    }

    void runModule (benchmark::State& state, const ChunkTargets& targets, int blockSize = largeBlock, bool withDips = true)
    {
        const juce::ScopedNoDenormals noDenormals;
        BeatModule module;
        module.prepare (rate);
        if (withDips)
            module.publishDips ({ 150.0f, 210.0f, 300.0f, 420.0f }, { 6.0f, 5.0f, 4.0f, 3.0f });

        juce::Random random (1);
        const auto n = (size_t) blockSize;
        std::vector<float> noiseLeft (n), noiseRight (n), left (n), right (n);
        for (int i = 0; i < blockSize; ++i)
        {
            noiseLeft[(size_t) i] = random.nextFloat() - 0.5f;
            noiseRight[(size_t) i] = random.nextFloat() - 0.5f;
        }
        BeatDose dose;
        std::int64_t position = 0;

        for (auto _ : state)
        {
            // The block is refilled each time (the copyOfStereoBlock baseline is that copy alone).
            std::copy (noiseLeft.begin(), noiseLeft.end(), left.begin());
            std::copy (noiseRight.begin(), noiseRight.end(), right.begin());

            BeatBlock block { left.data(), right.data(), blockSize, true, position, position / rate * 2.0, 120.0 };
            benchmark::DoNotOptimize (module.process (block, [&] (std::int64_t) { return targets; }, dose));
            benchmark::ClobberMemory();
            position += blockSize;
        }

        const auto perIteration = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
        state.counters["ns_per_sample"] = benchmark::Counter (blockSize * 1e-9, perIteration);
        // CPU seconds per second of audio, in percent.
        state.counters["percent_of_core"] = benchmark::Counter (blockSize / rate / 100.0, perIteration);
        state.counters["x_copy"] = ardix::bench::timesBaseline (ardix::bench::stereoCopySeconds (blockSize));
    }
}

static void beatModuleFullyEngaged (benchmark::State& state) { runModule (state, everyStageOn()); }
BENCHMARK (beatModuleFullyEngaged);

static void beatModuleDisengaged (benchmark::State& state) { runModule (state, neutralTargets (std::min (0.47f * (float) rate, 21000.0f))); }
BENCHMARK (beatModuleDisengaged);

static void beatModuleFiltersOnly (benchmark::State& state)
{
    auto t = everyStageOn();
    t.duckDepthDb = 0.0f;
    runModule (state, t);
}
BENCHMARK (beatModuleFiltersOnly);

// The processor's small-block case, the module alone: all of it, without the ducking, the ducking alone.
static void beatModuleSmallBlocks (benchmark::State& state) { runModule (state, smallBlockSettings(), smallBlock, false); }
BENCHMARK (beatModuleSmallBlocks);

static void beatModuleSmallBlocksFilterOnly (benchmark::State& state)
{
    auto t = smallBlockSettings();
    t.duckDepthDb = 0.0f;
    runModule (state, t, smallBlock, false);
}
BENCHMARK (beatModuleSmallBlocksFilterOnly);

static void beatModuleSmallBlocksDuckingOnly (benchmark::State& state)
{
    auto t = neutralTargets (std::min (0.47f * (float) rate, 21000.0f));
    t.active = true;
    t.duckDepthDb = 6.0f;
    t.duckPeriod = 0.5f;
    t.duckShape = 0.85f;
    runModule (state, t, smallBlock, false);
}
BENCHMARK (beatModuleSmallBlocksDuckingOnly);
