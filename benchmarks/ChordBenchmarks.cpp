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
        benchmark::DoNotOptimize (tracker.chord.load());
    }
    state.counters["x_realtime"] = benchmark::Counter (512 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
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
