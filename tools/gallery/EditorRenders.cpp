#include "EditorRenders.h"

#include "editor/Editor.h"
#include "editor/Splash.h"
#include "processor/KeyProcessor.h"

#include <cstdlib>
#include <memory>

namespace gallery
{

namespace
{
    /** What the processor has published when the picture is taken. */
    struct Published
    {
        const char* slug;
        const char* linkName;
        int keyCode = -1, chordCode = -1;
        float confidence = 0.0f, tuningCents = 0.0f, inputPeak = 0.0f;
        bool beatActive = false;
        float highPassHz = 20.0f, lowPassHz = 20000.0f;
    };

    const Published scenes[] {
        { "no-key",       "Lead Vocal \xc2\xb7 Key", -1, 21, 0.03f, 1.5f, 0.02f },
        { "in-scale",     "Piano \xc2\xb7 Key", 0, 21, 0.87f, 3.2f, 0.45f },
        { "borrowed",     "Piano \xc2\xb7 Key", 0, 10, 0.42f, -12.5f, 0.8f },
        { "minor-sharps", "Strings \xc2\xb7 Key", 18, 13, 0.66f, 0.04f, 0.2f },
        { "beat",         "BEAT", 3, 8, 0.95f, -4.0f, 1.0f, true, 35.0f, 12500.0f },
        { "long-name",    "Backing Vocals Bus, double-tracked left and right \xc2\xb7 Key", 22, 15, 0.58f, 7.9f, 0.6f },
    };

    /** The editor of a processor that published `scene`, in a language, at a zoom. One
        processor serves every picture: the last one of a process stops the shared analysis
        thread, which takes a while. */
    juce::Image editorPicture (merok::KeyProcessor& processor, const Published& scene, bool french, double zoom, float scale)
    {
        // The language is read from the settings as the editor is built; the variable is the
        // settings' own override, and keeps the user's file out of it.
        ::setenv ("ARDIX_LANG", french ? "fr" : "en", 1);

        processor.setLinkName (juce::String (juce::CharPointer_UTF8 (scene.linkName)));
        merok::KeyResults shown;
        shown.keyCode = scene.keyCode;
        shown.chordCode = scene.chordCode;
        shown.keyConfidence = scene.confidence;
        shown.tuningCents = scene.tuningCents;
        shown.inputPeak = scene.inputPeak;
        shown.beatActive = scene.beatActive;
        shown.beatHighPassHz = scene.highPassHz;
        shown.beatLowPassHz = scene.lowPassHz;
        processor.showForPreview (shown);
        processor.apvts->state.setProperty (merok::ids::uiZoom, zoom, nullptr);
        processor.apvts->state.setProperty (merok::ids::splashDone, true, nullptr);

        juce::Image picture;
        {
            merok::KeyEditor editor (processor);
            picture = snapshotOf (editor, scale);
            processor.editorBeingDeleted (&editor);
        }

        ::unsetenv ("ARDIX_LANG");
        return picture;
    }
}

std::vector<Render> editorRenders()
{
    std::vector<Render> renders;
    // Made with the first editor picture, so that a run without one makes none.
    const auto processor = std::make_shared<std::unique_ptr<merok::KeyProcessor>>();
    const auto processorOnce = [processor]() -> merok::KeyProcessor&
    {
        if (*processor == nullptr)
            *processor = std::make_unique<merok::KeyProcessor>();
        return **processor;
    };

    for (const auto& scene : scenes)
        for (bool french : { false, true })
            for (double zoom : { 1.0, 1.45 })
                renders.push_back ({ juce::String ("editor-") + scene.slug + (french ? "-fr" : "-en") + (zoom > 1.0 ? "-z145" : "-z100"),
                                     [processorOnce, &scene, french, zoom] (float scale) { return editorPicture (processorOnce(), scene, french, zoom, scale); } });

    // The card over a window at zoom 1.0, the mouse at the bottom right.
    for (double t : { 0.3, 1.2, 2.0 })
        renders.push_back ({ "splash-" + juce::String (t, 1) + "s",
                             [t] (float scale)
                             {
                                 return paintedImage (608, 384, scale, [t] (juce::Graphics& g)
                                 {
                                     g.fillAll (juce::Colours::darkgrey);   // what the card fades out to
                                     merok::ui::Splash::paintCard (g, 608.0f, 384.0f, t, { 560.0f, 350.0f }, "KEY");
                                 });
                             } });

    return renders;
}

} // namespace gallery
