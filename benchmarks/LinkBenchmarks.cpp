// Audio-thread cost of the suite links and of the loudness meter per 512-sample block, against a
// plain copy of the same block (x_copy: the time as a multiple of that copy, measured in the same
// run, Baseline.h). Counters named x_realtime are seconds of audio handled per second of CPU time.

#include "Baseline.h"
#include "analysis/LoudnessMeter.h"
#include "link/ProductionLink.h"
#include "link/Registry.h"
#include "link/SharedBlock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    std::vector<float> tone()
    {
        std::vector<float> samples (blockSize);
        for (int i = 0; i < blockSize; ++i)
            samples[(size_t) i] = 0.5f * (float) std::sin (0.05 * i);
        return samples;
    }

    benchmark::Counter realtime()
    {
        return benchmark::Counter (blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
    }
}

/** What a playing block writes: heartbeat, envelope, two chord cells and one power cell. */
static void linkWritesPerBlock (benchmark::State& state)
{
    const juce::int64 token = 12345;
    const int slot = merok::link::claimSlot (token);
    const auto samples = tone();
    juce::int64 position = 0;

    for (auto _ : state)
    {
        merok::link::heartbeat (slot);
        merok::link::pushPeaks (slot, position, samples.data(), blockSize);
        merok::link::prod::writeChordCell (slot, token, position / merok::link::prod::cellSamples, 3);
        merok::link::prod::writeChordCell (slot, token, position / merok::link::prod::cellSamples + 1, 3);
        merok::link::prod::writePowerCell (slot, token, position / merok::link::prod::cellSamples, 0.1f);
        position += blockSize;
    }
    state.counters["x_realtime"] = realtime();
    state.counters["x_copy"] = ardix::bench::timesBaseline (ardix::bench::stereoCopySeconds (blockSize));
    merok::link::releaseSlot (slot, token);
}
BENCHMARK (linkWritesPerBlock);

static void loudnessMeterStereoBlock (benchmark::State& state)
{
    merok::LoudnessMeter meter;
    meter.prepare (rate);
    const auto samples = tone();
    std::int64_t position = 0;
    float sink = 0.0f;

    for (auto _ : state)
    {
        meter.process (samples.data(), samples.data(), blockSize, true, position, [&] (std::int64_t, float power) { sink += power; });
        position += blockSize;
    }
    benchmark::DoNotOptimize (sink);
    state.counters["x_realtime"] = realtime();
    state.counters["x_copy"] = ardix::bench::timesBaseline (ardix::bench::stereoCopySeconds (blockSize));
}
BENCHMARK (loudnessMeterStereoBlock);
