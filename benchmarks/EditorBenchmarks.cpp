// Cost of the key panel's repaint: the whole editor (panel, buttons, label) painted once into
// an image of the window's size, as its 33 ms timer makes the host do ~30 times a second,
// with a key, a chord and the beat row active. The counter core_pct_30Hz is the share of one
// core that 30 such paints a second take (target: under 3 % at zoom 1.0, under 6 % at 1.8).
// The baseline, measured in the same run, is the same editor painting everything on every tick
// (its static layer not kept in an image): x_uncached is the kept layer's paint as a multiple of
// that, well under 1 while the image pays.

#include "Baseline.h"

#include "editor/Editor.h"
#include "processor/KeyProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    void paintWholeEditor (benchmark::State& state, double zoom)
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        merok::KeyProcessor processor;
        processor.setLinkName ("Piano");
        merok::KeyResults shown;
        shown.keyCode = 3;
        shown.chordCode = 8;
        shown.keyConfidence = 0.87f;
        shown.tuningCents = 3.2f;
        shown.inputPeak = 0.5f;
        shown.beatActive = true;
        shown.beatHighPassHz = 35.0f;
        shown.beatLowPassHz = 12500.0f;
        processor.showForPreview (shown);
        processor.apvts->state.setProperty (merok::ids::uiZoom, zoom, nullptr);
        processor.apvts->state.setProperty (merok::ids::splashDone, true, nullptr);

        {
            merok::KeyEditor editor (processor);
            juce::Image window (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
            const auto paintOnce = [&]
            {
                juce::Graphics g (window);
                editor.paintEntireComponent (g, true);
            };

            editor.cacheStaticLayer (false);
            const double uncachedSeconds = ardix::bench::secondsPerCall (paintOnce, 5);
            editor.cacheStaticLayer (true);
            paintOnce(); // makes the kept layer, as the first paint after opening does

            for (auto _ : state)
                paintOnce();

            state.counters["x_uncached"] = ardix::bench::timesBaseline (uncachedSeconds);
            state.counters["core_pct_30Hz"] = benchmark::Counter (1.0 / (100.0 * 30.0),
                                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
            state.SetLabel ((juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight())).toStdString());
            processor.editorBeingDeleted (&editor);
        }
    }
}

static void keyPanelPaintZoom100 (benchmark::State& state) { paintWholeEditor (state, 1.0); }
BENCHMARK (keyPanelPaintZoom100)->Unit (benchmark::kMillisecond);

static void keyPanelPaintZoom180 (benchmark::State& state) { paintWholeEditor (state, 1.8); }
BENCHMARK (keyPanelPaintZoom180)->Unit (benchmark::kMillisecond);
