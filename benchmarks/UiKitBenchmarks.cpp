// Cost of the UI kit's painters at the sizes the key panel repaints 30 times a second: the
// brushed tile's and the fonts' one-off creation, one metal fill and one backdrop over the whole 760 x 480
// panel (against a plain gradient fill of the same area, the baseline: x_gradient is the time as
// a multiple of it, measured in the same run), and the logo mark at the header's size 40 and the
// splash's 168.

#include "Baseline.h"
#include "settings/ThemePalette.h"
#include "ui/ArdixMark.h"
#include "ui/Fonts.h"
#include "ui/SurfacePainters.h"

#include <benchmark/benchmark.h>

namespace
{
    void useTheme (int theme)
    {
        merok::ui::softTheme() = true;
        merok::ui::themeId() = theme;
        merok::ui::applyThemePalette();
    }

    const juce::Rectangle<float> panel (0.0f, 0.0f, 760.0f, 480.0f);
    const juce::Colour top (0xff2b2c30), bottom (0xff1a1b1e);

    void paintRepeatedly (benchmark::State& state, int w, int h, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        merok::ui::brushedTile();   // generated once, outside the timing

        for (auto _ : state)
        {
            juce::Graphics g (image);
            paint (g);
        }

        benchmark::DoNotOptimize (image.getPixelAt (w / 2, h / 2));
        state.counters["frames_per_s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);

        // The baseline: a plain vertical gradient over the same image.
        const double gradientSeconds = ardix::bench::secondsPerCall ([&]
        {
            juce::Graphics g (image);
            g.setGradientFill (juce::ColourGradient::vertical (top, 0.0f, bottom, (float) h));
            g.fillRect (image.getBounds());
        }, 20);
        state.counters["x_gradient"] = ardix::bench::timesBaseline (gradientSeconds);
    }
}

static void brushedTileGeneration (benchmark::State& state)
{
    for (auto _ : state)
    {
        merok::ui::brushedTileSlot() = juce::Image();
        benchmark::DoNotOptimize (merok::ui::brushedTile().getWidth());
    }
}
BENCHMARK (brushedTileGeneration)->Unit (benchmark::kMillisecond);

// The six faces (and their symbol fallback) made from the embedded data: once per process,
// when the first editor paints.
static void fontsCreation (benchmark::State& state)
{
    for (auto _ : state)
    {
        merok::ui::Fonts::slot().reset();
        benchmark::DoNotOptimize (merok::ui::Fonts::get().nunitoXBold.get());
    }
}
BENCHMARK (fontsCreation)->Unit (benchmark::kMillisecond);

static void gradientFillPanelBaseline (benchmark::State& state)
{
    useTheme (0);
    paintRepeatedly (state, 760, 480, [] (juce::Graphics& g) {
        g.setGradientFill (juce::ColourGradient::vertical (top, 0.0f, bottom, 480.0f));
        g.fillRect (panel);
    });
}
BENCHMARK (gradientFillPanelBaseline)->Unit (benchmark::kMicrosecond);

static void fillMetalPanel (benchmark::State& state)
{
    useTheme ((int) state.range (0));
    paintRepeatedly (state, 760, 480, [] (juce::Graphics& g) { merok::ui::fillMetal (g, panel, 0.0f, top, bottom, 0.9f); });
}
BENCHMARK (fillMetalPanel)->Arg (0)->Arg (4)->ArgName ("theme")->Unit (benchmark::kMicrosecond);

static void themeBackdropPanel (benchmark::State& state)
{
    useTheme ((int) state.range (0));
    paintRepeatedly (state, 760, 480, [] (juce::Graphics& g) { merok::ui::paintThemeBackdrop (g, panel); });
}
BENCHMARK (themeBackdropPanel)->Arg (1)->ArgName ("theme")->Unit (benchmark::kMicrosecond);

static void paintArdixMarkStill (benchmark::State& state)
{
    const auto size = (float) state.range (0);
    const auto side = (int) (2.2f * size);
    paintRepeatedly (state, side, side, [size, side] (juce::Graphics& g) {
        merok::ui::paintArdixMark (g, (float) side / 2.0f, (float) side / 2.0f, size, 3.0f, nullptr, {});
    });
}
BENCHMARK (paintArdixMarkStill)->Arg (40)->Arg (168)->ArgName ("size")->Unit (benchmark::kMicrosecond);
