// Audio-thread cost of recording diagnostics events: a batch pushed into the log's queue (and
// drained, as the writer does) against filling the same events into a plain array (x_plain: the
// time as a multiple of that, measured in the same run).

#include "Baseline.h"
#include "diag/EventQueue.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    constexpr int batch = 64;

    void fill (ardix::diag::Ev& event, int i)
    {
        ardix::diag::fillEvent (event, i * 0.001, 0x3fa2, "KEY_POS", "Key", (float) i, 512.0f);
    }

    void fillBatch (ardix::diag::Ev* events)
    {
        for (int i = 0; i < batch; ++i)
            fill (events[(size_t) i], i);
        benchmark::DoNotOptimize (events);
        benchmark::ClobberMemory();
    }

    /** The baseline: one batch filled into a plain array. */
    double plainBatchSeconds()
    {
        auto events = std::make_unique<ardix::diag::Ev[]> (batch);
        return ardix::bench::secondsPerCall ([&] { fillBatch (events.get()); }, 20000);
    }
}

static void fillPlainArray (benchmark::State& state)
{
    auto events = std::make_unique<ardix::diag::Ev[]> (batch);

    for (auto _ : state)
        fillBatch (events.get());
    state.SetItemsProcessed (state.iterations() * batch);
}
BENCHMARK (fillPlainArray);

static void pushThenDrain (benchmark::State& state)
{
    auto queue = std::make_unique<ardix::diag::EventQueue>();
    float sum = 0.0f;

    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
            queue->push ([i] (ardix::diag::Ev& e) { fill (e, i); });
        queue->popAll ([&] (const ardix::diag::Ev& e) { sum += e.x; });
    }
    benchmark::DoNotOptimize (sum);
    state.SetItemsProcessed (state.iterations() * batch);
    state.counters["x_plain"] = ardix::bench::timesBaseline (plainBatchSeconds());
}
BENCHMARK (pushThenDrain);

// Several audio threads pushing into one queue at once; thread 0 also drains, as the writer would.
static void pushFromSeveralThreads (benchmark::State& state)
{
    static std::unique_ptr<ardix::diag::EventQueue> queue;
    if (state.thread_index() == 0)
        queue = std::make_unique<ardix::diag::EventQueue>();

    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
            queue->push ([i] (ardix::diag::Ev& e) { fill (e, i); });
        if (state.thread_index() == 0)
            queue->popAll ([] (const ardix::diag::Ev&) {});
    }
    state.SetItemsProcessed (state.iterations() * batch);
}
BENCHMARK (pushFromSeveralThreads)->Threads (2)->UseRealTime();
