/*
 * Checks capitalising and letter-spaced drawing. Capitalising is compared as text. The spacing
 * tests measure a string with spacedWidth, draw it with drawSpaced in the same font and expect the
 * inked pixels to agree, so that layout code can rely on the measured width.
 */
#include "ui/Fonts.h"
#include "ui/TextHelpers.h"
#include "RenderedPixels.h"

#include <gtest/gtest.h>

namespace ui = merok::ui;
using namespace ardix::test;

namespace
{
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
}

TEST (Upper, capitalisesFrenchAccentedLettersAndPlainText)
{
    // œ and ÿ are the awkward ones: Œ and Ÿ do not sit 32 code points below them as É does below
    // é, so simple arithmetic on the code would miss them.
    const std::pair<const char*, const char*> cases[] = {
        { "éclat", "ÉCLAT" }, { "cœur", "CŒUR" }, { "key", "KEY" }, { "ça été là", "ÇA ÉTÉ LÀ" },
        { "où, hêtre, noël, île, maïs, côte, Gödel, sûr, ÿ", "OÙ, HÊTRE, NOËL, ÎLE, MAÏS, CÔTE, GÖDEL, SÛR, Ÿ" },
        { "", "" },
    };

    for (auto [text, expected] : cases)
        EXPECT_EQ (ui::upper (utf8 (text)), utf8 (expected)) << text;
}

class SpacedText : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    // Declared before font so that the set exists when displayFont is called, and is released only
    // after font has been destroyed.
    ui::Fonts::Ref fonts;
    const juce::Font font = ui::displayFont (20.0f);

    juce::Image draw (const juce::String& text, float spacing, juce::Justification justification = juce::Justification::centred)
    {
        return rendered (300, 40, [&] (juce::Graphics& g) {
            g.setFont (font);
            g.setColour (juce::Colours::white);
            ui::drawSpaced (g, text, { 0.0f, 0.0f, 300.0f, 40.0f }, justification, spacing);
        });
    }
};

TEST_F (SpacedText, spacingTwoMakesAFiveLetterWordEightPixelsWider)
{
    // Five letters have four gaps, 4 x 2 = 8. Nothing is added after the last letter, which would
    // also push centred text off its middle.
    EXPECT_NEAR (ui::spacedWidth (font, "MAJOR", 2.0f) - ui::spacedWidth (font, "MAJOR", 0.0f), 8.0f, 1.0e-3f);

    const auto tight = inkBounds (draw ("MAJOR", 0.0f, juce::Justification::centredLeft));
    const auto spaced = inkBounds (draw ("MAJOR", 2.0f, juce::Justification::centredLeft));
    EXPECT_NEAR (spaced.getWidth() - tight.getWidth(), 8, 1) << "measured on the drawn pixels";
}

TEST_F (SpacedText, withoutSpacingDrawsLikeOneLineOfTextOnTheCentredBaseline)
{
    // An area placed so that its centred baseline falls on a whole pixel, as a plain draw needs.
    const auto centredBaseline = 20.0f + (font.getAscent() - font.getDescent()) / 2.0f;
    // Rounded up, after which the area moves down by the same fraction. A centred baseline at
    // 25.3, for example, gives 26 and an area that starts at y = 0.7. drawSingleLineText takes
    // whole pixels only, and any fraction left would blur the two draws differently.
    const auto baseline = std::ceil (centredBaseline);
    const juce::Rectangle<float> area (0.0f, baseline - centredBaseline, 300.0f, 40.0f);

    const auto spaced = rendered (300, 40, [&] (juce::Graphics& g) {
        g.setFont (font);
        g.setColour (juce::Colours::white);
        ui::drawSpaced (g, "Listen", area, juce::Justification::left, 0.0f);
    });
    const auto plain = rendered (300, 40, [&] (juce::Graphics& g) {
        g.setFont (font);
        g.setColour (juce::Colours::white);
        g.drawSingleLineText ("Listen", 0, (int) baseline);
    });

    EXPECT_FALSE (inkBounds (plain).isEmpty());
    EXPECT_TRUE (samePixels (spaced, plain));
}

TEST_F (SpacedText, placesTheTextByItsJustificationAndCentresItsBoxVertically)
{
    // The width includes the five gaps of 1.6, 8 pixels in all. Each expected left edge follows
    // from it and the 300 pixel area.
    const auto width = ui::spacedWidth (font, "TUNING", 1.6f);
    const struct { juce::Justification justification; float left; } cases[] = {
        { juce::Justification::centredLeft, 0.0f },
        { juce::Justification::centred, 150.0f - width / 2.0f },
        { juce::Justification::centredRight, 300.0f - width },
    };

    for (auto& c : cases)
    {
        const auto ink = inkBounds (draw ("TUNING", 1.6f, c.justification));
        // The 3 pixels allow for the blank space a glyph may have before its first stroke.
        EXPECT_NEAR ((float) ink.getX(), c.left, 3.0f) << c.justification.getFlags();
        EXPECT_LE ((float) ink.getRight(), c.left + width + 1.0f);
        // Capitals sit between the centred ascent and descent lines.
        EXPECT_GE ((float) ink.getY(), 20.0f - (font.getAscent() + font.getDescent()) / 2.0f - 1.0f);
        EXPECT_LE ((float) ink.getBottom(), 20.0f + (font.getAscent() - font.getDescent()) / 2.0f + 1.0f);
    }
}

TEST_F (SpacedText, anEmptyStringDrawsNothing)
{
    EXPECT_TRUE (inkBounds (draw ({}, 2.0f)).isEmpty());
    // Counting gaps as letters minus one would give -2 here, so the empty string needs its own
    // answer.
    EXPECT_EQ (ui::spacedWidth (font, {}, 2.0f), 0.0f);
}
