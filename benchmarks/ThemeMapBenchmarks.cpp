// Cost of re-tinting while painting: themed() over the twelve fixed colours in the Ember theme,
// against the same loop in theme 0 (the identity; x_identity is the time as a multiple of it,
// measured in the same run), and one whole palette change.

#include "Baseline.h"
#include "settings/ThemePalette.h"

#include <benchmark/benchmark.h>

namespace
{
    namespace col = merok::ui::col;
    const juce::uint32 fixedColours[] { col::bg, col::ink, col::text, col::text2, col::muted, col::blue,
                                        col::ice, col::red, col::ember, col::line, col::line2, col::panel };

    juce::uint32 themeAll (juce::uint32 mix)
    {
        for (auto argb : fixedColours)
            mix ^= merok::ui::themed (argb).getARGB();
        return mix;
    }

    void themedLoop (benchmark::State& state, int theme)
    {
        merok::ui::softTheme() = true;
        merok::ui::themeId() = 0;
        juce::uint32 mix = 0;
        const double identitySeconds = ardix::bench::secondsPerCall ([&] { mix = themeAll (mix); benchmark::DoNotOptimize (mix); }, 20000);

        merok::ui::themeId() = theme;
        for (auto _ : state)
            mix = themeAll (mix);

        benchmark::DoNotOptimize (mix);
        state.SetItemsProcessed (state.iterations() * (int64_t) std::size (fixedColours));
        state.counters["x_identity"] = ardix::bench::timesBaseline (identitySeconds);
    }
}

static void themedIdentity (benchmark::State& state) { themedLoop (state, 0); }
BENCHMARK (themedIdentity);

static void themedEmber (benchmark::State& state) { themedLoop (state, 3); }
BENCHMARK (themedEmber);

static void applyWholePalette (benchmark::State& state)
{
    merok::ui::softTheme() = true;
    merok::ui::themeId() = 4;

    for (auto _ : state)
    {
        merok::ui::applyThemePalette();
        benchmark::DoNotOptimize (merok::ui::vx::accent);
    }
}
BENCHMARK (applyWholePalette);
