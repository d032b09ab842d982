#pragma once

// A figure read on its own says little on a machine shared with other work: each benchmark
// also states its time as a multiple of a plain baseline measured in the same run, in a counter
// named x_<baseline> ("x_copy 40" = forty times the plain copy of the same block).

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <ctime>

namespace ardix::bench
{

inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** Thread CPU seconds one call of `work` takes, the best of five runs of `calls` calls. */
template <typename Work>
double secondsPerCall (Work&& work, int calls)
{
    double best = 1.0e30;
    for (int run = 0; run < 5; ++run)
    {
        const double start = threadCpuSeconds();
        for (int i = 0; i < calls; ++i)
            work();
        best = std::min (best, (threadCpuSeconds() - start) / calls);
    }
    return best;
}

/** The plain copy of a stereo block of `blockSize` samples, the audio path's baseline: what a
    plug-in that did nothing would cost. Measured once per run. */
inline double stereoCopySeconds (int blockSize)
{
    juce::AudioBuffer<float> source (2, blockSize), dest (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, (float) std::sin (0.01 * i + ch));

    return secondsPerCall ([&]
    {
        for (int ch = 0; ch < 2; ++ch)
            dest.copyFrom (ch, 0, source, ch, 0, blockSize);
        benchmark::DoNotOptimize (dest.getReadPointer (1));
        benchmark::ClobberMemory();
    }, 20000);
}

/** The benchmark's time per iteration as a multiple of `baselineSecondsPerIteration`. */
inline benchmark::Counter timesBaseline (double baselineSecondsPerIteration)
{
    return benchmark::Counter (baselineSecondsPerIteration,
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace ardix::bench
