#include "settings/ColourRoles.h"
#include "ui/ArdixMark.h"
#include "RenderedPixels.h"

#include <gtest/gtest.h>

namespace ui = merok::ui;
using namespace ardix::test;

namespace
{
    constexpr float size = 100.0f, cx = 120.0f, cy = 80.0f;

    juce::Image mark (float t, const juce::Colour* colour = nullptr, juce::Point<float> pupil = {})
    {
        return rendered (240, 160, [&] (juce::Graphics& g) { ui::paintArdixMark (g, cx, cy, size, t, colour, pupil); });
    }

    /** The colour in the middle of bar j (j = -7..7) at the given height above the centre. */
    juce::Colour barAt (const juce::Image& image, int j, float unitsAbove)
    {
        return image.getPixelAt (juce::roundToInt (cx + 0.92f * (float) j / 7.0f * size), juce::roundToInt (cy - unitsAbove * size));
    }
}

TEST (ArdixMark, drawsNothingAtTimeZero)
{
    EXPECT_TRUE (inkBounds (mark (0.0f)).isEmpty());
}

TEST (ArdixMark, stillMarkRunsBlueIceRedWithAPupilInAGap)
{
    const auto still = mark (3.0f);

    const auto left = barAt (still, -6, 0.0f), middle = barAt (still, 0, 0.38f), right = barAt (still, 6, 0.0f);
    EXPECT_GT (left.getBlue(), left.getRed() + 100) << "blue on the left";
    EXPECT_GT (middle.getBlue(), 200);
    EXPECT_GT (middle.getRed(), 150) << "ice in the middle";
    EXPECT_GT (right.getRed(), right.getBlue() + 100) << "red on the right";

    EXPECT_EQ (still.getPixelAt ((int) cx, (int) cy).getARGB(), ui::col::text) << "pupil in the text colour";
    // Gap of radius 0.326 around the pupil of radius 0.105: bar 0 is cut between them.
    EXPECT_EQ (barAt (still, 0, 0.2f).getAlpha(), 0);
    EXPECT_EQ (barAt (still, 0, 0.0f).getAlpha(), 255);

    // Almond: the middle bar is the tallest, the outer ones the shortest.
    EXPECT_EQ (barAt (still, 0, 0.42f).getAlpha(), 255);
    EXPECT_EQ (barAt (still, 7, 0.2f).getAlpha(), 0);
    EXPECT_EQ (samePixels (still, mark (1.6f)), true) << "still from 1.5 s on";
}

TEST (ArdixMark, aGivenColourPaintsBarsAndPupilAndTheRiseStillFades)
{
    const auto ink = juce::Colour (0xff20c040);
    const auto still = mark (3.0f, &ink);

    for (int y = 0; y < still.getHeight(); ++y)
        for (int x = 0; x < still.getWidth(); ++x)
            if (const auto p = still.getPixelAt (x, y); p.getAlpha() == 255)
                ASSERT_EQ (p.getARGB(), ink.getARGB()) << x << "," << y;

    // Early in the fade-in the middle bar shows, half transparent, in the given colour.
    const auto rising = mark (0.1f, &ink);
    EXPECT_GT (mostOpaquePixel (rising).getAlpha(), 0);
    EXPECT_LT (mostOpaquePixel (rising).getAlpha(), 255);
}

TEST (ArdixMark, aPupilOffsetMovesOnlyTheDisc)
{
    const auto centred = mark (3.0f);
    const auto looking = mark (3.0f, nullptr, { 0.1f, 0.05f });

    // Everything that changed lies within the old and new discs (radius 10.5 px).
    const auto changed = differenceBounds (centred, looking);
    const auto discs = juce::Rectangle<float> (21.0f, 21.0f).withCentre ({ cx, cy })
                           .getUnion (juce::Rectangle<float> (21.0f, 21.0f).withCentre ({ cx + 10.0f, cy + 5.0f }))
                           .expanded (1.0f).toNearestInt();
    EXPECT_FALSE (changed.isEmpty());
    EXPECT_TRUE (discs.contains (changed)) << changed.toString();

    // The ring pulse stays centred too.
    const auto ringCentred = mark (1.2f);
    EXPECT_TRUE (discs.contains (differenceBounds (ringCentred, mark (1.2f, nullptr, { 0.1f, 0.05f }))));
}

TEST (ArdixMark, pupilFollowsTheMouseUpToItsLimit)
{
    const juce::Point<float> centre (100.0f, 100.0f);
    EXPECT_EQ (ui::pupilOffset (centre, centre, 40.0f), juce::Point<float>());
    EXPECT_EQ (ui::pupilOffset ({ 150.0f, 100.0f }, centre, 0.0f), juce::Point<float>());

    const auto near = ui::pupilOffset ({ 110.0f, 100.0f }, centre, 40.0f);
    const auto far = ui::pupilOffset ({ 100.0f, 100000.0f }, centre, 40.0f);
    EXPECT_NEAR (near.x, 0.165f * (1.0f - std::exp (-10.0f / 36.0f)), 1.0e-6f);
    EXPECT_EQ (near.y, 0.0f);
    EXPECT_NEAR (far.y, 0.165f, 1.0e-4f);
    EXPECT_NEAR (far.x, 0.0f, 1.0e-6f);
}
