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
        benchmark::DoNotOptimize (tracker.chord.load());
    }
    state.counters["x_realtime"] = benchmark::Counter (512 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["x_copy"] = ardix::bench::timesBaseline (ardix::bench::stereoCopySeconds (512));
}
BENCHMARK (chordTrackerBlock);

static void chordAnalysis (benchmark::State& state)
{
    merok::chords::Tracker tracker;
    tracker.prepare (44100.0);
    const auto demo = ardix::analyse::Demo::render();
    for (int i = 0; i < 44100 * 4; ++i)
        tracker.push (demo.getSample (0, i));   // a loud window, so the spectrum is computed

    for (auto _ : state)
    {
        tracker.analyse();
        benchmark::DoNotOptimize (tracker.chord.load());
    }
}
BENCHMARK (chordAnalysis);
