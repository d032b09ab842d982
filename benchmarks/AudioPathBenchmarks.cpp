// Audio-thread cost of the processor against a plain copy of the same block, analysis cost
// per frame against one transform of the frame, and the offline analyser's speed. Counters named
// x_realtime are seconds of audio handled per second of CPU time; x_copy and x_fft are the time
// as a multiple of the baseline measured in the same run (Baseline.h).

#include "Baseline.h"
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
    state.counters["x_copy"] = ardix::bench::timesBaseline (ardix::bench::stereoCopySeconds (blockSize));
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
    // One frame per hop: the share of one core the analysis takes is 1 / x_realtime, to stay
    // under 0.2 % per instance (x_realtime above 500).
    state.counters["x_realtime"] = realtime (merok::HarmonyTracker::hopSize / rate);

    // The baseline: the frame's forward transform alone.
    juce::dsp::FFT fft (merok::HarmonyTracker::fftOrder);
    std::vector<float> data (2 * (size_t) merok::HarmonyTracker::frameSize, 0.25f);
    state.counters["x_fft"] = ardix::bench::timesBaseline (ardix::bench::secondsPerCall ([&]
    {
        fft.performRealOnlyForwardTransform (data.data(), true);
        benchmark::DoNotOptimize (data.data());
    }, 200));
}
BENCHMARK (analysisFrame);

static void keyDecision (benchmark::State& state)
{
    // The key decision's share of the analysis: four frames and one decision, the key search's
    // rhythm, on a chroma whose best key keeps changing so that every branch is taken.
    merok::KeyDecision decision;
    merok::KeyEstimate key;
    std::array<float, 12> chroma {};
    merok::FrameFold fold;
    fold.peakWeight = fold.tonalWeight = 1.0f;
    constexpr float hop = merok::HarmonyTracker::hopSize / (float) rate;
    int step = 0;

    for (auto _ : state)
    {
        for (size_t i = 0; i < 12; ++i)
            chroma[i] = 1.0f + (float) ((i * 7 + (size_t) step / 50) % 12);
        fold.chroma = fold.harmonics = fold.bass = chroma;
        for (int frame = 0; frame < 4; ++frame)
            decision.addFrame (fold, hop);
        key = decision.decide (chroma, 1.0f, key, 4.0f * hop);
        benchmark::DoNotOptimize (key);
        ++step;
    }
    state.counters["x_realtime"] = realtime (4 * merok::HarmonyTracker::hopSize / rate);
}
BENCHMARK (keyDecision);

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
