/*
 * Calls the look-and-feel's drawing and measuring methods directly, without a window, and judges
 * the resulting pixels or rectangles. The fixture sets up the GUI and theme 0 before it builds the
 * look-and-feel. Button tests render text or plate separately, so one cannot hide the other.
 * Tooltip tests first ask for the bounds and then check them against the parent or draw a tooltip
 * of that size.
 */
#include "settings/ColourRoles.h"
#include "ui/LookAndFeel.h"
#include "RenderedPixels.h"

#include <gtest/gtest.h>

namespace ui = merok::ui;
using namespace ardix::test;

class LookAndFeel : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse: JUCE must be running before the
    // look-and-feel exists and until after it is gone, and the theme is chosen before the
    // look-and-feel is built.
    juce::ScopedJuceInitialiser_GUI gui;
    ScopedTheme theme { 0 };
    ui::LookAndFeel lookAndFeel;

    /** The button's text alone, on a transparent image. */
    juce::Image textOf (juce::TextButton& button, bool highlighted = false)
    {
        return rendered (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
            lookAndFeel.drawButtonText (g, button, highlighted, false);
        });
    }
};

TEST_F (LookAndFeel, aDisabledParentMutesItsChildrensText)
{
    juce::Component parent;
    juce::TextButton button ("MMMM");
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 120, 30);

    // The most opaque pixel lies inside a stroke, where no antialiasing thins the colour, so it
    // can be compared with the theme's text colour exactly.
    const auto enabled = mostOpaquePixel (textOf (button));
    EXPECT_EQ (enabled.getAlpha(), 255);
    EXPECT_EQ (enabled.getARGB(), ui::vx::text.getARGB());

    // Only the parent is disabled. A JUCE component counts as disabled when a parent is, and the
    // text has to follow that inherited state.
    parent.setEnabled (false);
    ASSERT_TRUE (button.isEnabled() == false);
    // The highlight must not bring a disabled button's text back to full strength.
    for (bool highlighted : { false, true })
    {
        const auto muted = mostOpaquePixel (textOf (button, highlighted));
        // 0x73 is 115 of 255, about 0.45. At that alpha the stored premultiplied channels are
        // coarser, hence the tolerance of 2 on the colours read back.
        EXPECT_NEAR (muted.getAlpha(), 0x73, 1);
        EXPECT_NEAR (muted.getRed(), ui::vx::muted.getRed(), 2);
        EXPECT_NEAR (muted.getBlue(), ui::vx::muted.getBlue(), 2);
    }
}

TEST_F (LookAndFeel, anIconButtonDrawsItsIconInTheCentredSquareInsteadOfText)
{
    juce::TextButton button ("ignored text");
    button.setBounds (0, 0, 44, 30);
    button.getProperties().set ("icon", "palette");

    // s = 0.56 x 30 = 16.8, centred: (13.6, 6.6) to (30.4, 23.4), plus half the stroke.
    const auto ink = inkBounds (textOf (button), 40);
    EXPECT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getX(), 13);
    EXPECT_LE (ink.getRight(), 31);
    EXPECT_GE (ink.getY(), 6);
    EXPECT_LE (ink.getBottom(), 24);
    EXPECT_NEAR (ink.toFloat().getCentreX(), 22.0f, 1.0f);
}

TEST_F (LookAndFeel, textFitsInsideTheButtonWithFourPixelMargins)
{
    // A long label on purpose: 29 characters share 160 - 2 x 4 = 152 pixels, a little over 5
    // pixels each.
    juce::TextButton button (juce::String::fromUTF8 ("Réinitialiser le zoom à 100 %"));
    button.setBounds (0, 0, 160, 30);
    const auto ink = inkBounds (textOf (button));

    EXPECT_GE (ink.getX(), 4);
    EXPECT_LE (ink.getRight(), 156);
    EXPECT_GE (ink.getY(), 0);
    EXPECT_LE (ink.getBottom(), 30);
}

TEST_F (LookAndFeel, anEmptyButtonDrawsNothingVisible)
{
    juce::TextButton button ("Text");
    button.setBounds (0, 0, 0, 0);
    // Drawn into a 4 x 4 image because an image of the button's own size would have no pixels to
    // look at.
    const auto image = rendered (4, 4, [&] (juce::Graphics& g) {
        lookAndFeel.drawButtonBackground (g, button, {}, true, false);
        lookAndFeel.drawButtonText (g, button, true, false);
    });

    EXPECT_TRUE (inkBounds (image, 8).isEmpty());
}

TEST_F (LookAndFeel, plateCornerFollowsTheButtonHeight)
{
    // 30 px high: r = 0.28 x 28 = 7.84: the plate's top-left corner pixel stays clear, the
    // pixel 8 px in along the top edge is covered.
    juce::TextButton button ("");
    button.setBounds (0, 0, 100, 30);
    const auto plate = rendered (100, 30, [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, {}, false, false); });

    EXPECT_LT (plate.getPixelAt (2, 2).getAlpha(), 60);
    EXPECT_EQ (plate.getPixelAt (12, 2).getAlpha(), 255);
    EXPECT_EQ (plate.getPixelAt (50, 15).getAlpha(), 255);

    // A nominal 15 is lifted by 0.42 x (19 - 15) = 1.68.
    EXPECT_NEAR (lookAndFeel.getTextButtonFont (button, 30).getHeight(), 16.68f, 0.01f) << "min (15, 15) lifted";
}

TEST_F (LookAndFeel, tooltipStaysInsideItsParent)
{
    const juce::String tip = "Suite theme: changes the colours of every open plug-in of the suite.";
    const juce::Rectangle<int> parent (100, 50, 600, 400);

    // opensLeft expects the whole box to end at or before the mouse's x. The parent covers x 100
    // to 700 and y 50 to 450, so (699, 449) is its last pixel.
    struct Case { const char* what; juce::Point<int> mouse; bool opensLeft; };
    const Case cases[] = {
        { "left half", { 150, 100 }, false },
        { "right edge", { 699, 100 }, true },
        { "bottom right corner", { 699, 449 }, true },
        { "outside, far right", { 2000, 100 }, true },
    };

    for (auto& c : cases)
    {
        const auto bounds = lookAndFeel.getTooltipBounds (tip, c.mouse, parent);
        // The box keeps 4 pixels from each edge of the parent, so its right edge is at most 696
        // even for a mouse at x = 2000.
        EXPECT_TRUE (parent.reduced (4).contains (bounds)) << c.what << " " << bounds.toString();
        EXPECT_GT (bounds.getWidth(), 100) << c.what;
        EXPECT_EQ (bounds.getRight() <= c.mouse.x, c.opensLeft) << c.what << " " << bounds.toString();
    }
}

TEST_F (LookAndFeel, tooltipInAParentUnderEightPixelsHasNoSize)
{
    // The two 4 pixel margins use up 8 pixels, so a side of 7 leaves nothing for the box.
    for (auto parent : { juce::Rectangle<int> (0, 0, 7, 300), juce::Rectangle<int> (0, 0, 300, 7), juce::Rectangle<int> (10, 10, 0, 0) })
    {
        const auto bounds = lookAndFeel.getTooltipBounds ("Tip", { 3, 3 }, parent);
        EXPECT_TRUE (bounds.getWidth() == 0 || bounds.getHeight() == 0) << bounds.toString();
        // Even without a size, the box starts at the left margin and not outside the parent.
        EXPECT_GE (bounds.getX(), parent.getX() + 4);
    }
}

TEST_F (LookAndFeel, tooltipTextStaysInsideItsBox)
{
    const auto text = juce::String::fromUTF8 ("Thème de la suite : change les couleurs de tous les plug-ins ouverts, "
                                              "dans toutes les fenêtres, tout de suite.");
    const auto bounds = lookAndFeel.getTooltipBounds (text, {}, { 0, 0, 1000, 1000 });
    const auto withText = rendered (bounds.getWidth(), bounds.getHeight(), [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight()); });
    // Same box, no text: whatever differs between the two images is the text alone.
    const auto withoutText = rendered (bounds.getWidth(), bounds.getHeight(), [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, {}, bounds.getWidth(), bounds.getHeight()); });

    const auto textInk = differenceBounds (withText, withoutText);
    EXPECT_GT (textInk.getHeight(), 30) << "two lines at least";
    // The text keeps 15 pixels from the sides and 11 from top and bottom. One more pixel is
    // allowed for soft glyph edges.
    EXPECT_TRUE (juce::Rectangle<int> (15, 11, bounds.getWidth() - 30, bounds.getHeight() - 22).expanded (1).contains (textInk)) << textInk.toString();
}

TEST_F (LookAndFeel, refreshColoursFollowsTheTheme)
{
    // The look-and-feel was built under theme 0, so it has to fetch its colours again to match
    // theme 2.
    const ScopedTheme alu (2);
    lookAndFeel.refreshColours();
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), ui::vx::card);
    // 0x59 is 89 of 255, an alpha of about 0.35.
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::highlightColourId), ui::vx::accent.withAlpha ((juce::uint8) 0x59));
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::outlineWhenEditingColourId).getARGB(), 0xFFE0362Bu);

    juce::TextButton button;
    juce::Label label;
    EXPECT_EQ (lookAndFeel.getMouseCursorFor (button), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_NE (lookAndFeel.getMouseCursorFor (label), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}
