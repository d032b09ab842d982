// The forward real transforms the trackers run: on FFTW by default, on JUCE's fallback engine
// when configured with -DARDIX_USE_FFTW=OFF.

#include "analysis/RealFft.h"

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>

static void fftForwardReal (benchmark::State& state)
{
    const int order = (int) state.range (0);
    merok::RealFft fft (order);
    std::vector<float> data ((size_t) (2 << order), 0.0f);
    juce::Random random (1);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < (1 << order); ++i)
            data[(size_t) i] = random.nextFloat() - 0.5f;
        state.ResumeTiming();
        fft.performRealOnlyForwardTransform (data.data(), true);
        benchmark::DoNotOptimize (data.data());
    }
}
BENCHMARK (fftForwardReal)->Arg (12)->Arg (13)->Arg (14);
