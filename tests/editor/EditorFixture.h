#pragma once

#include "UserEnvironment.h"
#include "editor/Editor.h"
#include "editor/Splash.h"
#include "processor/KeyProcessor.h"
#include "settings/ThemePalette.h"
#include "settings/ThemeState.h"
#include "ui/ThemePoll.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ardix::test
{

/** Keeps X errors from ending the test process (see EditorTestMain.cpp). */
void ignoreXErrors();

/** Turns the message loop for a while. */
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Turns the message loop until the condition holds or the time is up; returns the condition.
    The default deadline is one only a hang reaches: a busy machine may take long over a timer. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (10);
    }
    return true;
}

/** Turns the message loop until what was posted to it so far has run, and what that posted in
    turn, a few rounds deep: a click or a menu choice delivered through the loop has then taken
    effect, however slow the machine. (Timers are not waited for: see pumpUntil.) */
inline void settle (int rounds = 4)
{
    for (int i = 0; i < rounds; ++i)
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        pumpUntil ([delivered] { return *delivered; });
    }
}

/** The popup menu open on the desktop, or null. */
inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;

    return nullptr;
}

/** Chooses the n-th selectable item (1 = first) of the menu being opened with the keyboard, as a
    user can; the menu's callback then runs on the message loop. The loop turns only until the
    menu is there: a menu open while the window has no keyboard focus closes itself on its next
    tick, which a busy machine can bring before the choice. */
inline void chooseMenuItem (int n)
{
    pumpUntil ([] { return openMenuWindow() != nullptr; });
    auto* menu = openMenuWindow();
    ASSERT_NE (menu, nullptr);

    for (int i = 0; i < n; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    settle();
}

/** A mouse event sent through the window, as the windowing system delivers one. */
inline void sendMouse (juce::Component& window, juce::Point<float> position, juce::ModifierKeys buttons)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

/** A click: button down and up at the same place. */
inline void click (juce::Component& window, juce::Point<float> position, juce::ModifierKeys button)
{
    sendMouse (window, position, button);
    sendMouse (window, position, {});
}

const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

/** A fresh user, a Key processor and its editor in a window on the (virtual) display. The
    process-wide theme state and the splash's list start as in a new host process; the splash
    is skipped unless a test asks for it. */
class EditorTest : public ::testing::Test
{
protected:
    EditorTest()
    {
        merok::ui::themeId() = -1;
        merok::ui::themeVersion() = 0;
        merok::ui::lastSeenSettingsTime() = 0;
        merok::Settings::langCache().value = -1;
        merok::ui::Splash::sessionPlayed().clear();
        processor = std::make_unique<merok::KeyProcessor>();
        merok::ui::applyThemePalette();
    }

    ~EditorTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        closeEditor();
        pump (20);
        merok::ui::themeId() = 0;
        merok::ui::applyThemePalette();
    }

    juce::ValueTree state() { return processor->apvts->state; }

    /** Opens the editor on the desktop and lets it settle; with `skipSplash` the state says the
        card was seen, as for a project saved after it played. */
    merok::KeyEditor& openEditor (bool skipSplash = true)
    {
        if (skipSplash)
            state().setProperty (merok::ids::splashDone, true, nullptr);

        editor.reset (dynamic_cast<merok::KeyEditor*> (processor->createEditorIfNeeded()));
        EXPECT_NE (editor, nullptr);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ignoreXErrors();
        settle();
        return *editor;
    }

    /** Closes the editor as a host does. */
    void closeEditor()
    {
        if (editor != nullptr)
        {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    merok::KeyPanel& panel() { return editor->getContent(); }

    juce::Point<int> size() const { return { editor->getWidth(), editor->getHeight() }; }

    const ScopedUserEnvironment user;
    std::unique_ptr<merok::KeyProcessor> processor;
    std::unique_ptr<merok::KeyEditor> editor;
};

} // namespace ardix::test
