/*
 * Draws icons into small images and compares the inked area or the pixels. drawSoftIcon is checked
 * directly for the names it accepts and reports as known, while drawIcon is checked for what lies
 * around it: the centred square, the translation of old names and the disc that stands in for an
 * unknown name. The last test turns soft theming off and expects a known soft name to end like an
 * unknown one.
 */
#include "settings/ThemeState.h"
#include "ui/Icons.h"
#include "RenderedPixels.h"

#include <gtest/gtest.h>

namespace ui = merok::ui;
using namespace ardix::test;

namespace
{
    juce::Image icon (const juce::String& name, juce::Rectangle<float> area, int w = 100, int h = 80)
    {
        return rendered (w, h, [&] (juce::Graphics& g) { ui::drawIcon (g, name, area, juce::Colours::white); });
    }
}

TEST (Icons, theSoftSetKnowsItsSixtySixNamesAndNothingElse)
{
    const char* const names[] = {
        "clean", "choir", "head3d", "note", "sliders", "mic", "up", "down", "planet", "rec", "trash",
        "hand", "pencil", "sparkles", "redo", "undo", "bolt", "target", "sawwave", "folder", "dice",
        "lock", "shuffle", "ear", "flame", "sun", "lowshelf", "highshelf", "lowcut", "highcut",
        "letters", "smooth", "bars", "clock", "volume", "duck", "expand", "swirl", "echo", "repeat",
        "magnet", "feather", "face", "copies", "select", "paste", "width", "pan", "headphones",
        "wind", "cloud", "x", "palette", "plus", "minus", "fit", "chevronL", "chevronR", "chevronD",
        "play", "stop", "power", "help", "link", "mixknob", "speaker"
    };
    // Ties the list to the count in the test's name, so an entry dropped from the list by accident
    // is noticed.
    ASSERT_EQ (std::size (names), 66u);

    for (auto name : names)
    {
        // Starts as the opposite of the expected answer, so the check fails if the call never
        // takes place. The loop over unknown names does the same with true.
        bool known = false;
        const auto image = rendered (24, 24, [&] (juce::Graphics& g) { known = ui::drawSoftIcon (g, name, { 0, 0, 24, 24 }, juce::Colours::white); });
        EXPECT_TRUE (known) << name;
        EXPECT_FALSE (inkBounds (image).isEmpty()) << name;
    }

    // Matching is exact: a capital letter or a trailing space makes a name unknown. "mix" is
    // unknown here too, although drawIcon accepts it as an old name for "mixknob".
    for (auto unknown : { "mix", "output", "Palette", "", "palette " })
    {
        bool known = true;
        const auto image = rendered (24, 24, [&] (juce::Graphics& g) { known = ui::drawSoftIcon (g, unknown, { 0, 0, 24, 24 }, juce::Colours::white); });
        EXPECT_FALSE (known) << unknown;
        EXPECT_TRUE (inkBounds (image).isEmpty()) << "nothing drawn for " << unknown;
    }
}

TEST (Icons, aNonSquareAreaDrawsInItsCentredSquare)
{
    const ScopedTheme soft (0);
    const auto wide = inkBounds (icon ("palette", { 10, 20, 80, 48 }));
    // The centred square of the wide area: side 48, the shorter one, and left edge 10 + (80 - 48)
    // / 2 = 26.
    const auto square = inkBounds (icon ("palette", { 26, 20, 48, 48 }));

    EXPECT_EQ (wide, square);
    EXPECT_GT (wide.getWidth(), 36) << "the palette spans most of its square";
    EXPECT_GE (wide.getX(), 26 - 1);
    EXPECT_LE (wide.getRight(), 26 + 48 + 1);
}

TEST (Icons, aZeroSizeAreaLeavesADotOfTheMinimumStrokeAndDoesNotFail)
{
    const ScopedTheme soft (0);

    for (auto area : { juce::Rectangle<float> (50, 40, 0, 30), juce::Rectangle<float> (50, 40, 30, 0), juce::Rectangle<float> (50, 40, 0, 0) })
    {
        const auto ink = inkBounds (icon ("palette", area));
        EXPECT_LE (ink.getWidth(), 3) << "collapsed to a point";
        EXPECT_LE (ink.getHeight(), 3);
        // Either outcome is accepted, no ink at all or a dot. A dot has to lie at the centre of
        // the area, give or take two pixels.
        if (! ink.isEmpty())
            EXPECT_TRUE (ink.expanded (2).contains (area.getCentre().toInt()));
    }
}

TEST (Icons, oldNamesAreTranslatedAndUnknownNamesEndAsTheSmallDisc)
{
    const ScopedTheme soft (0);
    const juce::Rectangle<float> area (20, 10, 60, 60);

    EXPECT_TRUE (samePixels (icon ("mix", area), icon ("mixknob", area)));
    EXPECT_TRUE (samePixels (icon ("air", area), icon ("wind", area)));
    EXPECT_TRUE (samePixels (icon ("space", area), icon ("planet", area)));

    // The disc: diameter 0.6 r with r = 30, centred.
    const auto disc = inkBounds (icon ("no such icon", area), 127);
    // 0.6 x 30 = 18 pixels wide, centred on (20 + 30, 10 + 30) = (50, 40).
    EXPECT_NEAR (disc.getWidth(), 18, 1);
    EXPECT_NEAR (disc.toFloat().getCentreX(), 50.0f, 0.6f);
    EXPECT_NEAR (disc.toFloat().getCentreY(), 40.0f, 0.6f);
}

TEST (Icons, withSoftThemingOffThePlainSetDrawsEvenKnownSoftNames)
{
    ui::softTheme() = false;
    const juce::Rectangle<float> area (20, 10, 60, 60);
    // Equal pixels mean that "palette" took the same path as a name that no set knows, so the soft
    // set was not consulted.
    EXPECT_TRUE (samePixels (icon ("palette", area), icon ("no such icon", area)));
}
