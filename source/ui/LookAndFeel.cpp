/*
 * Styles buttons, popup menus, labels, text editors and tooltips with the theme's colours and
 * fonts. refreshColours() copies palette entries into the framework's colour ids, and these copies
 * go stale when the palette changes, while the draw methods read it afresh. A button is painted in
 * two steps, plate first and then text or icon. Tooltips are measured in getTooltipBounds() and
 * painted in drawTooltip(); both lay out the result of tipText(), so their margins have to be
 * changed together.
 */
#include "LookAndFeel.h"
#include "Icons.h"
#include "SurfacePainters.h"
#include "settings/ThemePalette.h"

namespace merok::ui
{

namespace
{
    // The cast selects the overload that takes 0 to 255 rather than the one that takes a fraction
    // from 0 to 1.
    juce::Colour withAlphaByte (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

    /** The plate's gradient, top and bottom, in the current theme. */
    std::pair<juce::Colour, juce::Colour> plateColours (bool enabled, bool highlighted, bool down)
    {
        // Pressed is tested first because a pressed button is usually hovered as well. Its
        // gradient runs from dark to light, the reverse of the other two.
        if (down)                        return { themed (0xFF2A2B2F), themed (0xFF3C3D42) };
        if (highlighted && enabled)      return { themed (0xFF6C6D74), themed (0xFF3A3B41) };
        return { themed (0xFF5A5B61), themed (0xFF303136) };
    }
}

LookAndFeel::LookAndFeel()
{
    // Has to come before refreshColours(), which copies the vx colours as they stand at that
    // moment.
    if (softTheme())
        applyThemePalette();

    refreshColours();
}

void LookAndFeel::refreshColours()
{
    setColour (juce::PopupMenu::backgroundColourId, vx::card);
    setColour (juce::PopupMenu::textColourId, vx::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, vx::accentDark);
    setColour (juce::PopupMenu::highlightedTextColourId, vx::text);
    setColour (juce::TextButton::buttonColourId, vx::card);
    setColour (juce::TextButton::textColourOffId, vx::text);
    setColour (juce::TextButton::textColourOnId, vx::ink);
    setColour (juce::Label::textColourId, vx::text);
    setColour (juce::Label::textWhenEditingColourId, vx::text);
    setColour (juce::Label::backgroundWhenEditingColourId, vx::card);
    setColour (juce::Label::outlineWhenEditingColourId, vx::accent);
    setColour (juce::TextEditor::backgroundColourId, vx::card);
    setColour (juce::TextEditor::textColourId, vx::text);
    setColour (juce::TextEditor::highlightColourId, withAlphaByte (vx::accent, 0x59));
    setColour (juce::TextEditor::focusedOutlineColourId, vx::accent);
    setColour (juce::CaretComponent::caretColourId, vx::accent);
}

juce::MouseCursor LookAndFeel::getMouseCursorFor (juce::Component& component)
{
    // ComboBox is not a Button, so it needs a test of its own.
    if (dynamic_cast<juce::Button*> (&component) != nullptr || dynamic_cast<juce::ComboBox*> (&component) != nullptr)
        return juce::MouseCursor::PointingHandCursor;

    return juce::LookAndFeel_V4::getMouseCursorFor (component);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // Sizes clamp at 0, so an empty button draws nothing visible.
    const auto W = (float) juce::jmax (button.getWidth() - 2, 0);
    const auto H = (float) juce::jmax (button.getHeight() - 2, 0);
    // The radius follows the height up to 8 px: a button 26 high has H = 24 and r = 6.72, and the
    // cap applies from 31 high.
    const auto r = juce::jmin (0.28f * H, 8.0f);
    const auto [top, bottom] = plateColours (button.isEnabled(), highlighted, down);

    fillMetal (g, { 1.0f, 1.0f, W, H }, r, top, bottom, 0.8f);

    // Drawn after the fill, which would otherwise cover it. The ui:: prefix is needed because the
    // base class has a drawBevel() that would hide this one.
    ui::drawBevel (g, { 1.0f, 1.0f, W, H }, r, down ? sunkBevel() : raisedBevel()); // pressing sinks it
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button height, at most 15 before the lift. drawButtonText() does not use this font;
    // it works out its own size.
    return displayFont (liftedHeight (juce::jmin (0.5f * (float) buttonHeight, 15.0f)));
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    // isEnabled() is false when the button or any parent is disabled.
    const auto colour = ! button.isEnabled() ? withAlphaByte (vx::muted, 0x73)
                      : highlighted          ? themed (0xFFFFFFFF)
                                             : vx::text;
    g.setColour (colour);

    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // A missing property reads as an empty string, which leads to the text branch.
    const auto icon = button.getProperties()["icon"].toString();

    if (icon.isNotEmpty())
    {
        // The icon's square is 0.56 of the shorter side: on a 40 x 30 button s = 16.8, placed at
        // (11.6, 6.6).
        const auto s = 0.56f * juce::jmin (w, h);
        drawIcon (g, icon, { w / 2.0f - s / 2.0f, h / 2.0f - s / 2.0f, s, s }, colour);
        return;
    }

    // A 30 px button gives 13.8, raised to 14; a 40 px one gives 18.4, cut to 17. The soft lift
    // then makes these 16.1 and 17.84.
    g.setFont (displayFont (liftedHeight (juce::jlimit (14.0f, 17.0f, 0.46f * h))));
    // Keeps 4 px free on each side and stays on one line, squeezing the text to 80 % of its width
    // before shortening it.
    g.drawFittedText (button.getButtonText(), { 4, 0, juce::jmax (button.getWidth() - 8, 0), button.getHeight() },
                      juce::Justification::centred, 1, 0.8f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    // Lifted whether soft theming is on or off, so the height is 17.84 in both; only the face
    // changes.
    return textFont (softLiftedHeight (17));
}

juce::AttributedString LookAndFeel::tipText (const juce::String& text)
{
    juce::AttributedString tip;
    tip.setJustification (juce::Justification::left);
    tip.setWordWrap (juce::AttributedString::byWord);
    tip.setLineSpacing (2.0f);
    tip.append (text, textFont (softLiftedHeight (15.5)), vx::text);
    return tip;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    juce::TextLayout layout;
    layout.createLayout (tipText (text), 310.0f);
    const auto tw = (int) std::ceil (layout.getWidth());
    const auto th = (int) std::ceil (layout.getHeight());

    // The box is a little roomier than the text needs, so it does not wrap differently when drawn.
    // For tw = 200 the width is 238, and drawTooltip() lays out in 238 - 30 = 208. The height
    // likewise leaves 24 against the 22 used there.
    const auto width = juce::jmin (tw + 38, juce::jmax (parentArea.getWidth() - 8, 0));
    const auto height = juce::jmin (th + 24, juce::jmax (parentArea.getHeight() - 8, 0));

    // Right of the parent's centre the tip opens to the left of the mouse.
    auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - 52 - tw : screenPos.x + 20;
    auto y = screenPos.y + 22;
    // Keeps the box 4 px inside the parent. The inner jmax stops the upper limit from falling
    // below the lower one, which jlimit does not allow.
    x = juce::jlimit (parentArea.getX() + 4, parentArea.getX() + 4 + juce::jmax (parentArea.getWidth() - 8 - width, 0), x);
    y = juce::jlimit (parentArea.getY() + 4, parentArea.getY() + 4 + juce::jmax (parentArea.getHeight() - 8 - height, 0), y);

    return { x, y, width, height };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (themed (0xF5121315));
    g.fillRoundedRectangle ({ 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, 10.0f);
    g.setColour (withAlphaByte (vx::accent, 0x8C));
    // The line is 1.4 thick and centred 1 px inside the edge, so it reaches to 0.3 px from the
    // bounds and is not clipped.
    g.drawRoundedRectangle ({ 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 10.0f, 1.4f);

    juce::TextLayout layout;
    layout.createLayout (tipText (text), w - 30.0f);
    layout.draw (g, { 15.0f, 11.0f, w - 30.0f, h - 22.0f });
}

} // namespace merok::ui
