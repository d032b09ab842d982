// Audio-thread cost of the processor against a plain copy of the same block, analysis cost
// per frame, and the offline analyser's speed. Counters named x_realtime are seconds of audio
// handled per second of CPU time.

#include "DemoSignal.h"
#include "OfflineRun.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    juce::AudioBuffer<float> musicBlock()
    {
        auto demo = ardix::analyse::Demo::render();
        juce::AudioBuffer<float> block (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, demo, ch, 44100, blockSize);
        return block;
    }

    benchmark::Counter realtime (double audioSecondsPerIteration)
    {
        return benchmark::Counter (audioSecondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
    }
}

static void copyOfStereoBlock (benchmark::State& state)
{
    const auto source = musicBlock();
    juce::AudioBuffer<float> dest (2, blockSize);

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            dest.copyFrom (ch, 0, source, ch, 0, blockSize);
        benchmark::DoNotOptimize (dest.getReadPointer (1));
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] = realtime (blockSize / rate);
}
BENCHMARK (copyOfStereoBlock);

static void processorStereoBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    merok::KeyProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    const auto source = musicBlock();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // The analysis thread works on its own core meanwhile, as in a host.
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, 0, blockSize);
        processor.processBlock (block, midi);
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] = realtime (blockSize / rate);
}
BENCHMARK (processorStereoBlock);

static void analysisFrame (benchmark::State& state)
{
    merok::HarmonyTracker tracker;
    tracker.prepare (rate);
    const auto source = ardix::analyse::Demo::render();
    const float* audio = source.getReadPointer (0);
    int position = 0;

    // Keep the pool thread out of the way: analyse each frame here.
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < merok::HarmonyTracker::hopSize; ++i)
            tracker.push (audio[(position++) % source.getNumSamples()]);
        state.ResumeTiming();
        benchmark::DoNotOptimize (tracker.analyseWaitingFrame());
    }
    // One frame per hop: the share of one core the analysis takes is 1 / x_realtime.
    state.counters["x_realtime"] = realtime (merok::HarmonyTracker::hopSize / rate);
}
BENCHMARK (analysisFrame);

static void offlineAnalyser (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto demo = ardix::analyse::Demo::render();

    for (auto _ : state)
    {
        ardix::analyse::OfflineRun run (rate);
        juce::AudioBuffer<float> block (2, blockSize);
        int published = 0;

        for (int start = 0; start + blockSize <= demo.getNumSamples(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, demo, ch, start, blockSize);
            run.process (block, { [&] (const ardix::analyse::Publication&) { ++published; }, {} });
        }
        benchmark::DoNotOptimize (published);
    }
    state.counters["x_realtime"] = realtime (demo.getNumSamples() / rate);
}
BENCHMARK (offlineAnalyser)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
