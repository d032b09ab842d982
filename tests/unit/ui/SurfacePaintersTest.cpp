/*
 * Renders the painted surfaces, which are the brushed tile, metal fills, backdrop, screw and
 * bevel, and compares pixels with a reference or with each other. The tile is made on first use
 * and kept in a shared slot, so tests that care about its creation empty the slot first.
 * MetalInTheme runs each of its tests once per theme, because sheen, backdrop and screw colour
 * depend on the theme.
 */
#include "settings/ColourRoles.h"
#include "ui/SurfacePainters.h"
#include "RenderedPixels.h"

#include <gtest/gtest.h>

namespace ui = merok::ui;
using namespace ardix::test;

namespace
{
    // Copies row by row, only the bytes that hold pixels. Rows may be padded in memory, and
    // comparing the padding could make equal images differ.
    juce::MemoryBlock bytesOf (const juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        juce::MemoryBlock bytes;
        for (int y = 0; y < image.getHeight(); ++y)
            bytes.append (pixels.getLinePointer (y), (size_t) (image.getWidth() * pixels.pixelStride));
        return bytes;
    }

    // Mean difference in alpha between a pixel and its neighbour at (dx, dy), sampled at every
    // third pixel both ways. The loop limits keep the neighbour inside the image, which requires
    // offsets that are not negative and an image larger than they are, or count stays 0.
    float meanAlphaStep (const juce::Image& image, int dx, int dy)
    {
        double sum = 0;
        int count = 0;
        for (int y = 0; y + dy < image.getHeight(); y += 3)
            for (int x = 0; x + dx < image.getWidth(); x += 3, ++count)
                sum += std::abs (image.getPixelAt (x, y).getAlpha() - image.getPixelAt (x + dx, y + dy).getAlpha());
        return (float) (sum / count);
    }
}

TEST (BrushedTile, isTheSameBytesAfterBeingFreedAndRegenerated)
{
    const auto first = bytesOf (ui::brushedTile());
    // Assigning a null image drops the shared tile, so the next call has to generate it again. The
    // bytes in first are a copy and survive this.
    ui::brushedTileSlot() = juce::Image();
    ASSERT_TRUE (ui::brushedTileSlot().isNull());

    const auto& tile = ui::brushedTile();
    EXPECT_EQ (tile.getWidth(), 1024);
    EXPECT_EQ (tile.getHeight(), 128);
    EXPECT_EQ (tile.getFormat(), juce::Image::ARGB);
    EXPECT_TRUE (bytesOf (tile) == first);
    EXPECT_EQ (&ui::brushedTile(), &tile) << "generated once, then shared";
}

TEST (BrushedTile, isFaintPremultipliedWhiteAndBlackStreakedAlongItsRows)
{
    const auto& tile = ui::brushedTile();
    const juce::Image::BitmapData pixels (tile, juce::Image::BitmapData::readOnly);
    int white = 0, black = 0, maxAlpha = 0;

    for (int y = 0; y < tile.getHeight(); ++y)
        for (int x = 0; x < tile.getWidth(); ++x)
        {
            // The stored pixel is read directly because getPixelAt would hand back a colour with
            // the premultiplication undone.
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const int a = p->getAlpha(), r = p->getRed();
            ASSERT_TRUE (p->getGreen() == r && p->getBlue() == r);
            // Premultiplied white has each channel equal to its alpha, and black has zero. Pixels
            // with alpha 0 count as neither below.
            ASSERT_TRUE (r == 0 || r == a) << "premultiplied white or black";
            maxAlpha = juce::jmax (maxAlpha, a);
            (r > 0 ? white : black) += a > 0 ? 1 : 0;
        }

    // 0.16 x 255 = 40.8, which rounds to 41.
    EXPECT_LE (maxAlpha, 41) << "alpha at most 0.16";
    EXPECT_GT (maxAlpha, 20);
    EXPECT_GT (white, 10000);
    EXPECT_GT (black, 10000);
    // Brushed: neighbours along a row are far closer than neighbours across rows.
    EXPECT_LT (2.0f * meanAlphaStep (tile, 1, 0), meanAlphaStep (tile, 0, 1));
}

class MetalInTheme : public ::testing::TestWithParam<int>
{
protected:
    static juce::Image metal (float height, float grain)
    {
        return rendered (100, 20, [&] (juce::Graphics& g) {
            ui::fillMetal (g, { 0.0f, 2.0f, 100.0f, height }, 0.0f, juce::Colour (0xff505050), juce::Colour (0xff303030), grain);
        });
    }

    /** The same area with the vertical gradient alone. */
    static juce::Image gradientOnly (float height)
    {
        return rendered (100, 20, [&] (juce::Graphics& g) {
            juce::Path area;
            // Filled as a path with corner radius 0. At height 6.5 the area ends at y = 8.5, so
            // its last row is only half covered and has to be blended as in fillMetal for the
            // pixels to match.
            area.addRoundedRectangle (0.0f, 2.0f, 100.0f, height, 0.0f);
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff505050), 2.0f, juce::Colour (0xff303030), 2.0f + height));
            g.fillPath (area);
        });
    }
};

TEST_P (MetalInTheme, withoutGrainIsTheGradientAloneAndLeavesTheTileUnmade)
{
    const ScopedTheme theme (GetParam());
    // Emptied first, so that a null slot after the fill shows that the fill itself did not make
    // the tile.
    ui::brushedTileSlot() = juce::Image();

    const auto noGrain = metal (6.0f, 0.0f);
    EXPECT_TRUE (ui::brushedTileSlot().isNull());

    const auto gradient = gradientOnly (6.0f);
    EXPECT_TRUE (samePixels (noGrain, gradient));
    EXPECT_FALSE (samePixels (metal (6.0f, 1.0f), gradient)) << "grain shows the texture";
}

TEST_P (MetalInTheme, onlyPrestigeAddsItsSheenAndOnlyAbove6Pixels)
{
    const ScopedTheme theme (GetParam());
    const auto areaHigh = [] (float height) { return metal (height, 0.0f); };
    const auto plain = [] (float height) { return gradientOnly (height); };

    EXPECT_TRUE (samePixels (areaHigh (6.0f), plain (6.0f)));
    // The limit of 6 is exclusive: 6.0 is still the plain gradient in every theme, while 6.5
    // differs from it in theme 4 alone.
    EXPECT_EQ (samePixels (areaHigh (6.5f), plain (6.5f)), GetParam() != 4);

    if (GetParam() == 4)
    {
        const auto sheen = areaHigh (6.5f);
        EXPECT_GT (sheen.getPixelAt (1, 4).getBrightness(), plain (6.5f).getPixelAt (1, 4).getBrightness()) << "light at the left edge";
        // On a width of 100 the sheen ends at x = 45, so x = 80 is well clear of it.
        EXPECT_EQ (sheen.getPixelAt (80, 4), plain (6.5f).getPixelAt (80, 4)) << "nothing past 0.45 of the width";
    }
}

TEST_P (MetalInTheme, backdropDrawsOnlyInTheDarkThemes)
{
    const ScopedTheme theme (GetParam());
    const auto backdrop = rendered (120, 80, [] (juce::Graphics& g) {
        // A mid grey ground lets both lightening and darkening show. Over an empty image the two
        // could not be told apart by brightness as easily.
        g.fillAll (juce::Colour (0xff808080));
        ui::paintThemeBackdrop (g, { 0, 0, 120, 80 });
    });
    const auto untouched = rendered (120, 80, [] (juce::Graphics& g) { g.fillAll (juce::Colour (0xff808080)); });

    const bool dark = GetParam() == 1 || GetParam() == 3 || GetParam() == 4;
    EXPECT_EQ (samePixels (backdrop, untouched), ! dark);

    if (dark)
        EXPECT_GT (backdrop.getPixelAt (60, 2).getBrightness(), backdrop.getPixelAt (60, 78).getBrightness()) << "lighter at the top";
}

TEST_P (MetalInTheme, screwIsATenPixelHeadGoldOnlyInPrestige)
{
    const ScopedTheme theme (GetParam());
    const auto screw = rendered (40, 40, [] (juce::Graphics& g) { ui::drawScrew (g, { 20.0f, 20.0f }, 7.0f); });
    const auto sameScrew = rendered (40, 40, [] (juce::Graphics& g) { ui::drawScrew (g, { 20.0f, 20.0f }, 0.0f); });

    const auto head = inkBounds (screw, 60);
    EXPECT_NEAR (head.getWidth(), 11, 1);
    EXPECT_NEAR (head.getHeight(), 11, 1);
    EXPECT_TRUE (samePixels (screw, sameScrew)) << "the last argument changes nothing";

    // Three pixels above the centre, still on the head. A neutral metal has nearly equal red and
    // blue, so a lead of more than 60 for red marks gold.
    const auto top = screw.getPixelAt (20, 17);
    const bool gold = top.getRed() > top.getBlue() + 60;
    EXPECT_EQ (gold, GetParam() == 4);
}

// Range leaves out its end, so the themes are 0 to 4. A new theme needs a larger end here and a
// look at the numbers compared with GetParam().
INSTANTIATE_TEST_SUITE_P (AllThemes, MetalInTheme, ::testing::Range (0, 5));

TEST (Bevel, sunkShadesTheTopAndLightsTheBottomRaisedTheReverseAndAnEmptyBoxDrawsNothing)
{
    const auto grey = juce::Colour (0xff808080);
    const auto bevelled = [&] (juce::Rectangle<float> box, ui::Bevel bevel)
    {
        juce::Image image (juce::Image::ARGB, 60, 40, true);
        juce::Graphics g (image);
        g.fillAll (grey);
        ui::drawBevel (g, box, 4.0f, bevel);
        return image;
    };
    // The box covers x 10 to 49 and y 10 to 29. Rows 11 and 28 are thus the second from the top
    // and from the bottom, column 10 is the left rim, and (30, 20) is the middle.
    const juce::Rectangle<float> box { 10, 10, 40, 20 };
    const auto brightness = [] (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getBrightness();
    };

    const auto sunk = bevelled (box, ui::sunkBevel());
    EXPECT_LT (brightness (sunk, 30, 11), grey.getBrightness()) << "shade along the top";
    EXPECT_GT (brightness (sunk, 30, 28), grey.getBrightness()) << "light along the bottom";
    EXPECT_LT (brightness (sunk, 10, 20), grey.getBrightness()) << "the dark rim";
    EXPECT_EQ (sunk.getPixelAt (30, 20), grey) << "the inside is left alone";

    const auto raised = bevelled (box, ui::raisedBevel());
    EXPECT_GT (brightness (raised, 30, 11), grey.getBrightness());
    EXPECT_LT (brightness (raised, 30, 28), grey.getBrightness());

    // With no width or height nothing may be drawn, not even a rim at the box's corner. ASSERT
    // stops at the first wrong pixel instead of reporting up to 2400 of them.
    const auto empty = bevelled ({ 10, 10, 0, 0 }, ui::sunkBevel());
    for (int y = 0; y < empty.getHeight(); ++y)
        for (int x = 0; x < empty.getWidth(); ++x)
            ASSERT_EQ (empty.getPixelAt (x, y), grey) << x << ", " << y;
}
