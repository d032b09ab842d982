// The chord tracker runs on the audio thread: its cost per 512-sample block (analyses
// amortised) and per analysis.

#include "DemoSignal.h"

#include "analysis/ChordTracker.h"

#include <benchmark/benchmark.h>

static void chordTrackerBlock (benchmark::State& state)
{
    merok::chords::Tracker tracker;
    tracker.prepare (44100.0);
    const auto demo = ardix::analyse::Demo::render();
    const float* audio = demo.getReadPointer (0);
    int position = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < 512; ++i)
            tracker.push (audio[(position + i) % demo.getNumSamples()]);
        position = (position + 512) % demo.getNumSamples();
        benchmark::DoNotOptimize (tracker.currentChord());
    }
    state.counters["x_realtime"] = benchmark::Counter (512 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (chordTrackerBlock);

static void chordAnalysis (benchmark::State& state)
{
    // One hop of loud audio (2048 decimated samples) through pushBlock: the samples' share of
    // the frame and the analysis at the hop, as the audio thread runs them.
    merok::chords::Tracker tracker;
    tracker.prepare (44100.0);
    const auto demo = ardix::analyse::Demo::render();
    const int hop = merok::chords::Tracker::hopSize * tracker.getDecimation();
    const float* audio = demo.getReadPointer (0) + 44100;

    for (auto _ : state)
    {
        tracker.pushBlock (audio, hop);
        benchmark::DoNotOptimize (tracker.currentChord());
    }
}
BENCHMARK (chordAnalysis);
