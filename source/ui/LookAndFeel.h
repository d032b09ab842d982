#pragma once

#include "Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace merok::ui
{

/** The suite look-and-feel, installed on the editor: metal-plate text buttons (an icon instead
    of the text when the button carries the property "icon"), themed popup menus, labels, text
    editors and tooltips, a pointing hand over buttons. Every colour is read from the theme
    palette at paint time; after a theme change call refreshColours(), then
    sendLookAndFeelChange() and repaint on the component it is installed on.
    [message thread] Keeps the shared fonts alive while it exists. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    /** Sets the framework colour ids of popup menus, buttons, labels, text editors and the
        caret from the current palette. */
    void refreshColours();

    juce::MouseCursor getMouseCursorFor (juce::Component&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    juce::Font getPopupMenuFont() override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The tooltip's text: text face, vx::text, left-justified, word-wrapped. */
    static juce::AttributedString tipText (const juce::String& text);

private:
    Fonts::Ref fonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace merok::ui
