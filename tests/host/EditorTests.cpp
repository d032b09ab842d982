// The built VST3's editor opened by a host in a real window (on the virtual display the host
// tests run on), at the size the plug-in asks for, and closed again.

#include "HostHarness.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

namespace ardix::host
{

namespace
{
    /** Without a window manager JUCE (two copies here: the host's and the plug-in's) asks X for
        atoms that do not exist; Xlib's default handler would end the process at the first
        error, where a real host installs its own. */
    void ignoreXErrors()
    {
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }

    void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** A host's plug-in window: the hosted editor as its content. */
    struct PluginWindow : juce::DocumentWindow
    {
        explicit PluginWindow (juce::AudioProcessorEditor* editor)
            : juce::DocumentWindow ("Ardix Key", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            ignoreXErrors();
            setUsingNativeTitleBar (false);
            setContentNonOwned (editor, true);
            setTopLeftPosition (20, 20);
            setVisible (true);
            ignoreXErrors();
        }
    };

    /** Opens the editor in a window, lets it draw for a while, closes it as a host does, and
        returns the size the editor had. */
    juce::Point<int> openAndClose (juce::AudioPluginInstance& instance)
    {
        ignoreXErrors();
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        ignoreXErrors();
        if (editor == nullptr)
        {
            ADD_FAILURE() << "no editor";
            return {};
        }

        juce::Point<int> size;
        {
            PluginWindow window (editor.get());
            pump (400);   // the splash plays, the panel ticks
            size = { editor->getWidth(), editor->getHeight() };
            EXPECT_TRUE (window.isShowing());
            window.clearContentComponent();
        }

        instance.editorBeingDeleted (editor.get());
        editor.reset();
        pump (50);
        return size;
    }
}

TEST (HostedEditor, opensAt608x384AndClosesCleanly)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    EXPECT_EQ (openAndClose (*instance), juce::Point<int> (608, 384));

    // The state now records the zoom and that the card has been seen.
    auto xml = stateXml (*instance);
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getDoubleAttribute ("uiZoom"), 1.0, 1e-6);
    EXPECT_TRUE (xml->getBoolAttribute ("splash_done"));

    // Many times over, as a user opens and closes the window.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (openAndClose (*instance), juce::Point<int> (608, 384));
}

TEST (HostedEditor, opensAt882x557AfterAStateWithZoom145)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    auto xml = stateXml (*instance);
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("uiZoom", 1.45);
    loadPluginState (*instance, makeBlob (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())));

    EXPECT_EQ (openAndClose (*instance), juce::Point<int> (882, 557));
}

} // namespace ardix::host
