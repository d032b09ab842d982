/*
 * Pins the colour mapping behind the themes at the exact values where its rules change. A colour
 * is turned into hue, saturation and brightness by hsbOf, put into a class by classify, and given
 * new values by retint according to class, theme and brightness; themeMap is checked from colour
 * to colour. The tables pair a value on a limit with one just beside it, so a changed comparison
 * sign shows up.
 */
#include "settings/ThemeMap.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace ui = merok::ui;

namespace
{
    std::string hex (juce::Colour c) { return c.toDisplayString (true).toStdString(); }
}

TEST (ThemeMap, themeZeroIsTheIdentityAndEveryThemeKeepsAlpha)
{
    // The seed is fixed, so a failure comes back with the same colour on the next run.
    juce::Random random (7);

    for (int i = 0; i < 2000; ++i)
    {
        // All 32 bits are random, so alpha varies as well as the three channels.
        const juce::Colour c ((juce::uint32) random.nextInt());
        // Theme 0 has to give back the very same bits; a detour through hue, saturation and
        // brightness could round a channel.
        ASSERT_EQ (ui::themeMap (c, 0).getARGB(), c.getARGB()) << hex (c);

        for (int theme = 1; theme < 5; ++theme)
            ASSERT_EQ (ui::themeMap (c, theme).getAlpha(), c.getAlpha()) << hex (c) << " in theme " << theme;
    }
}

TEST (ThemeMap, classificationBoundaries)
{
    using ui::ColourClass;

    struct Case { const char* what; ui::Hsb colour; ColourClass expected; };
    // The order of the rules shows in the cases. Low saturation or brightness makes a colour grey
    // whatever its hue, so black is grey although its hue 0 lies on the red side. Red wants
    // saturation above 0.45 and a hue below 0.035 or above 0.94. Warm runs from 0.035 up to but
    // not including 0.19, and the rest is other.
    const Case cases[] {
        { "black",                         { 0.0f, 0.0f, 0.0f },       ColourClass::grey },
        { "saturation just below 0.22",    { 0.6f, 0.2199f, 0.8f },    ColourClass::grey },
        { "saturation exactly 0.22",       { 0.6f, 0.22f, 0.8f },      ColourClass::other },
        { "brightness just below 0.06",    { 0.6f, 0.9f, 0.0599f },    ColourClass::grey },
        { "brightness exactly 0.06",       { 0.6f, 0.9f, 0.06f },      ColourClass::other },
        { "red needs saturation above .45", { 0.01f, 0.45f, 0.8f },    ColourClass::other },
        { "red just above 0.45",           { 0.01f, 0.4501f, 0.8f },   ColourClass::red },
        { "hue just below 0.035 is red",   { 0.0349f, 0.9f, 0.8f },    ColourClass::red },
        { "hue exactly 0.035 is warm",     { 0.035f, 0.9f, 0.8f },     ColourClass::warm },
        { "hue just below 0.19 is warm",   { 0.1899f, 0.9f, 0.8f },    ColourClass::warm },
        { "hue exactly 0.19 is other",     { 0.19f, 0.9f, 0.8f },      ColourClass::other },
        { "hue exactly 0.94 is other",     { 0.94f, 0.9f, 0.8f },      ColourClass::other },
        { "hue just above 0.94 is red",    { 0.9401f, 0.9f, 0.8f },    ColourClass::red },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ui::classify (c.colour), c.expected) << c.what;

    // Eight-bit channels reach saturation 0.22 exactly in single precision: 11 / 50.
    const auto exact = ui::hsbOf (juce::Colour (0xFF322727));
    EXPECT_EQ (exact.sat, 0.22f);
    EXPECT_EQ (ui::classify (exact), ColourClass::other);
}

TEST (ThemeMap, brightnessBoundariesPickTheRuleForTheUpperOrLowerSide)
{
    using ui::ColourClass;

    // The hue and saturation the rule gives tell which side was taken.
    struct Case { const char* what; int theme; ColourClass kind; float bri; float hue; float sat; };
    // The limit falls on different sides: grey at exactly 0.5 is light, while warm and other at
    // exactly 0.55 are dark. Where the expected saturation is a product, the rule scales the
    // input's 0.8; a plain number replaces it.
    const Case cases[] {
        { "Phosphor grey at 0.5 is light",   1, ColourClass::grey, 0.5f,    0.39f,  0.3f },
        { "Phosphor grey below 0.5",         1, ColourClass::grey, 0.4999f, 0.39f,  0.55f },
        { "Ember grey at 0.5 is light",      3, ColourClass::grey, 0.5f,    0.07f,  0.14f },
        { "Ember grey below 0.5",            3, ColourClass::grey, 0.4999f, 0.055f, 0.38f },
        { "Prestige grey at 0.5 is light",   4, ColourClass::grey, 0.5f,    0.6f,   0.05f },
        { "Prestige grey below 0.5",         4, ColourClass::grey, 0.4999f, 0.63f,  0.1f },
        { "Alu warm at 0.55 is dark",        2, ColourClass::warm, 0.55f,   0.005f, 0.45f * 0.8f },
        { "Alu warm above 0.55",             2, ColourClass::warm, 0.5501f, 0.005f, 0.8f },
        { "Alu other at 0.55 is dark",       2, ColourClass::other, 0.55f,  0.7f,   0.4f * 0.8f },
        { "Alu other above 0.55",            2, ColourClass::other, 0.5501f, 0.7f,  1.2f * 0.8f },
        { "Prestige warm at 0.55 is dark",   4, ColourClass::warm, 0.55f,   0.11f,  0.8f * 0.8f },
        { "Prestige warm above 0.55",        4, ColourClass::warm, 0.5501f, 0.118f, 0.85f * 0.8f },
    };

    for (const auto& c : cases)
    {
        // Hue 0.7 lies in the range of other and 0.1 in that of warm. Where a rule keeps the hue,
        // as Alu does for other, 0.7 comes back.
        const auto mapped = ui::retint (c.kind, { c.kind == ColourClass::other ? 0.7f : 0.1f, 0.8f, c.bri }, c.theme);
        ASSERT_TRUE (mapped.has_value()) << c.what;
        EXPECT_FLOAT_EQ (mapped->hue, c.hue) << c.what;
        EXPECT_FLOAT_EQ (mapped->sat, c.sat) << c.what;
    }

    // An empty result means that the theme leaves the colour as it is.
    EXPECT_FALSE (ui::retint (ColourClass::red, { 0.01f, 0.9f, 0.9f }, 2).has_value()) << "Alu keeps true reds";
}
