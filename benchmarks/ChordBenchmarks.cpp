// The chord tracker runs on the audio thread: its cost per 512-sample block (analyses
// amortised), fed as the processor feeds it (pushBlock), also as a multiple of the plain copy of
// a stereo block (x_copy, Baseline.h); and its cost per analysis.

#include "Baseline.h"
#include "DemoSignal.h"

#include "analysis/ChordTracker.h"

#include <benchmark/benchmark.h>

static void chordTrackerBlock (benchmark::State& state)
{
    merok::chords::Tracker tracker;
    tracker.prepare (44100.0);
    const auto demo = ardix::analyse::Demo::render();
    const float* audio = demo.getReadPointer (0);
    const int blocks = demo.getNumSamples() / 512;
    int block = 0;

    for (auto _ : state)
    {
        tracker.pushBlock (audio + 512 * block, 512);
        block = (block + 1) % blocks;
        benchmark::DoNotOptimize (tracker.currentChord());
    }
    state.counters["x_realtime"] = benchmark::Counter (512 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x_copy"] = ardix::bench::timesBaseline (ardix::bench::stereoCopySeconds (512));
}
BENCHMARK (chordTrackerBlock);

static void chordAnalysis (benchmark::State& state)
{
    // One hop of loud audio (256 decimated samples) through pushBlock: the samples' share of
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
