#pragma once

#include "Splash.h"
#include "processor/ProcessorBase.h"
#include "settings/Settings.h"
#include "settings/ThemeState.h"
#include "ui/HostParamMenu.h"
#include "ui/LookAndFeel.h"
#include "ui/ThemePoll.h"
#include "ui/ZoomSteps.h"

namespace merok::ui
{

/** The suite's zoomable editor: the shell that ties a processor, one content component and the
    splash together (named merok::ui::ScaledEditor, as the suite's other plug-ins know it). The
    content is laid out at its design size and shown through a uniform scale. The zoom comes
    from the content's zoom button (four steps), the corner zoom menu (right click in the
    bottom-right 28 x 28 px) and the corner resizer, and is kept in the plug-in state as
    ids::uiZoom. Sizes that do not come from these (a host resizing the window) are undone on
    the next turn of the message loop. Also here: the suite look-and-feel, tooltips, the
    first-run splash, the host-parameter menu and the theme watch.

    `Content` is constructed with (processor, design width, design height), the processor as
    the editor was given it (its own type, so that the content reads what that processor
    publishes without a cast), and has a public
    `zoomButton` (juce::TextButton). What its painting keeps from tick to tick it paints in
    `paintStaticLayer`: the shell keeps that in an image per size and theme, draws it beneath
    the content, and tells the content so (`setStaticLayerBelow`). Everything runs on the
    message thread. */
template <typename Content>
class ScaledEditor : public juce::AudioProcessorEditor
{
public:
    template <typename Processor>
    ScaledEditor (Processor& p, int designWidth, int designHeight)
        : juce::AudioProcessorEditor (p),
          processor (p),
          baseWidth (designWidth),
          baseHeight (designHeight),
          content (p, designWidth, designHeight),
          splash (p.productWord().toUpperCase(), &splashFlagFromState (p))
    {
        static_assert (std::is_base_of_v<ProcessorBase, Processor>);
        const float initialZoom = storedZoom (processor.apvts->state.getProperty (ids::uiZoom));

        setLookAndFeel (&lookAndFeel);
        setOpaque (true);
        setWantsKeyboardFocus (true);
        addAndMakeVisible (content);
        addChildComponent (splash);   // above the content; shown only when it will play

        hostParamMenu.attach (*processor.apvts, *this);
        if (softTheme())
        {
            themeWatch.editor = this;
            themeWatch.startTimer (500);
        }

        addMouseListener (&hostParamMenu, true);
        zoomMenu.editor = this;
        addMouseListener (&zoomMenu, true);

        content.zoomButton.onClick = [this] { setTargetSize (windowSizeFor (nextZoomStep (zoom), baseWidth, baseHeight)); };

        setResizable (! softTheme(), true);
        setResizeLimits ((int) (baseWidth * windowScale * minZoom), (int) (baseHeight * windowScale * minZoom),
                         (int) (baseWidth * windowScale * maxZoom), (int) (baseHeight * windowScale * maxZoom));
        getConstrainer()->setFixedAspectRatio ((double) baseWidth / (double) baseHeight);

        cacheStaticLayer (true);

        ready = true;
        setTargetSize (windowSizeFor (initialZoom, baseWidth, baseHeight));
    }

    ~ScaledEditor() override
    {
        if (processor.splashDone)
            processor.apvts->state.setProperty (ids::splashDone, true, nullptr);

        themeWatch.stopTimer();
        removeMouseListener (&hostParamMenu);
        removeMouseListener (&zoomMenu);
        setLookAndFeel (nullptr);
    }

    // The editor takes the keyboard focus but leaves every key to the host.
    bool keyPressed (const juce::KeyPress&) override { return false; }
    bool keyStateChanged (bool) override { return false; }

    void resized() override
    {
        if (! applyingSize && targetWidth > 0 && (getWidth() != targetWidth || getHeight() != targetHeight))
        {
            if (resizableCorner != nullptr && resizableCorner->isMouseButtonDown())
            {
                targetWidth = getWidth();    // the user drags the corner: the new size is the target
                targetHeight = getHeight();
            }
            else
            {
                // A size from the host: put the chosen one back once this call is over.
                juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ScaledEditor> (this)]
                {
                    if (auto* editor = safe.getComponent())
                        if (editor->getWidth() != editor->targetWidth || editor->getHeight() != editor->targetHeight)
                            editor->setTargetSize ({ editor->targetWidth, editor->targetHeight });
                });
            }
        }

        const int width = targetWidth > 0 ? targetWidth : getWidth();
        const float scale = (float) width / (float) baseWidth;
        zoom = scale / windowScale;

        content.setTransform (juce::AffineTransform::scale (scale));
        content.setBounds (0, 0, baseWidth, baseHeight);
        splash.setBounds (getLocalBounds());

        const auto text = zoomButtonText (zoom);
        if (content.zoomButton.getButtonText() != text)
            content.zoomButton.setButtonText (text);

        if (ready)
            processor.apvts->state.setProperty (ids::uiZoom, (double) zoom, nullptr);
    }

    /** The window is opaque: black beneath the content, so that a partly covered edge pixel
        looks the same in every host. With the cache on, that black and the content's static
        layer come from one opaque image, made again after a resize or a theme change and
        drawn as a plain copy. */
    void paint (juce::Graphics& g) override
    {
        if (! staticLayerCached)
        {
            g.fillAll (juce::Colours::black);
            return;
        }

        // Kept at the screen's pixel density, so that a host that scales the window (HiDPI)
        // still gets a sharp copy.
        const float density = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int w = juce::jmax (juce::roundToInt ((float) getWidth() * density), 1);
        const int h = juce::jmax (juce::roundToInt ((float) getHeight() * density), 1);

        if (staticLayer.getWidth() != w || staticLayer.getHeight() != h || staticLayerVersion != themeVersion())
        {
            juce::Image layer (juce::Image::ARGB, w, h, true);
            {
                juce::Graphics lg (layer);
                lg.fillAll (juce::Colours::black);
                lg.addTransform (content.getTransform().scaled (density));
                content.paintStaticLayer (lg);
            }
            staticLayer = layer.convertedToFormat (juce::Image::RGB);   // every pixel is opaque
            staticLayerVersion = themeVersion();
        }

        if (density == 1.0f)
            g.drawImageAt (staticLayer, 0, 0);
        else
            g.drawImageTransformed (staticLayer, juce::AffineTransform::scale (1.0f / density));
    }

    /** Keeps the content's static layer in an image (on by default), or lets the content paint
        everything on every tick. */
    void cacheStaticLayer (bool cached)
    {
        staticLayerCached = cached;
        staticLayer = {};
        content.setStaticLayerBelow (cached);
        repaint();
    }

    /** The corner zoom menu, at the mouse. */
    void showZoomMenu()
    {
        merok::ui::zoomMenu (zoom, Settings::french())
            .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                            [safe = juce::Component::SafePointer<ScaledEditor> (this)] (int result)
                            {
                                auto* editor = safe.getComponent();

                                if (editor == nullptr || result < 1 || result > (int) zoomMenuPercents.size())
                                    return;

                                const float z = (float) zoomMenuPercents[(size_t) result - 1] / 100.0f;
                                editor->setTargetSize (windowSizeFor (z, editor->baseWidth, editor->baseHeight));
                            });
    }

    float getZoom() const noexcept { return zoom; }
    juce::Point<int> getTargetSize() const noexcept { return { targetWidth, targetHeight }; }
    Content& getContent() noexcept { return content; }
    Splash& getSplash() noexcept { return splash; }

private:
    /** A right click in the bottom-right corner opens the zoom menu. */
    struct ZoomMenu : juce::MouseListener
    {
        ScaledEditor* editor = nullptr;

        void mouseDown (const juce::MouseEvent& event) override
        {
            if (editor == nullptr || ! event.mods.isPopupMenu())
                return;

            if (inZoomCorner (event.getEventRelativeTo (editor).getPosition(), editor->getWidth(), editor->getHeight()))
                editor->showZoomMenu();
        }
    };

    /** Every 500 ms: a theme written into the settings by another plug-in recolours the editor. */
    struct ThemeWatch : juce::Timer
    {
        ScaledEditor* editor = nullptr;
        int version = themeVersion();

        void timerCallback() override
        {
            pollTheme();

            if (themeVersion() != version && editor != nullptr)
            {
                version = themeVersion();
                editor->lookAndFeel.refreshColours();
                editor->sendLookAndFeelChange();
                editor->repaint();
            }
        }
    };

    /** The instance's splash flag, set from the saved state; the state then says the card has
        been seen, whatever it said before. */
    static bool& splashFlagFromState (ProcessorBase& p)
    {
        auto& state = p.apvts->state;

        if ((bool) state.getProperty (ids::splashDone, false))
            p.splashDone = true;

        state.setProperty (ids::splashDone, true, nullptr);
        return p.splashDone;
    }

    void setTargetSize (juce::Point<int> size)
    {
        targetWidth = size.x;
        targetHeight = size.y;
        const juce::ScopedValueSetter<bool> applying (applyingSize, true);
        setSize (size.x, size.y);
    }

    int targetWidth = 0, targetHeight = 0;
    bool applyingSize = false;
    ProcessorBase& processor;
    const int baseWidth, baseHeight;
    float zoom = 1.0f;
    bool ready = false;

    Fonts::Ref fonts;
    LookAndFeel lookAndFeel;
    Content content;
    Splash splash;
    HostParamMenu hostParamMenu;
    ZoomMenu zoomMenu;
    juce::TooltipWindow tooltipWindow { this, 400 };
    ThemeWatch themeWatch;

    bool staticLayerCached = false;
    juce::Image staticLayer;
    int staticLayerVersion = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
};

} // namespace merok::ui
