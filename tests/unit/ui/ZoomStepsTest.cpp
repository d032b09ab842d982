/*
 * Checks the zoom arithmetic with plain numbers and no window: window size, button text, reading a
 * stored value, the button's cycle, menu ticks and the corner area.
 */
#include "ui/ZoomSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ui = merok::ui;

TEST (ZoomSteps, windowSizesForTheSevenZooms)
{
    struct Case { float zoom; int w, h; };
    // The sizes are 0.8 x the base x the zoom, rounded: 760 x 0.8 = 608, and 608 x 0.7 = 425.6
    // gives 426.
    for (const auto& c : { Case { 0.7f, 426, 269 }, Case { 0.85f, 517, 326 }, Case { 1.0f, 608, 384 }, Case { 1.2f, 730, 461 },
                           Case { 1.45f, 882, 557 }, Case { 1.7f, 1034, 653 }, Case { 1.8f, 1094, 691 } })
    {
        EXPECT_EQ (ui::windowSizeFor (c.zoom, 760, 480), juce::Point<int> (c.w, c.h)) << c.zoom;
        EXPECT_EQ (ui::zoomButtonText (c.zoom), juce::String (juce::roundToInt (c.zoom * 100)) + "%");
    }
}

TEST (ZoomSteps, storedZoomIsLimitedAndAnythingElseGives1)
{
    struct Case { juce::var stored; float zoom; };
    // Finite numbers are held within 0.7 to 1.8, and text counts if it reads as a number. Infinity
    // is not clamped but gives 1.
    const Case cases[] {
        { juce::var(), 1.0f }, { 0.5, 0.7f }, { 2.5, 1.8f }, { 1.45, 1.45f }, { 1, 1.0f },
        { juce::var ("1.2"), 1.2f }, { juce::var (" 0.9 "), 0.9f }, { juce::var ("big"), 1.0f }, { juce::var (""), 1.0f },
        { std::numeric_limits<double>::infinity(), 1.0f }, { std::nan (""), 1.0f }, { juce::var (juce::Array<juce::var> { 1.2 }), 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ui::storedZoom (c.stored), c.zoom) << c.stored.toString();
}

TEST (ZoomSteps, buttonCycleAndMenuTicks)
{
    EXPECT_FLOAT_EQ (ui::nextZoomStep (1.0f), 1.2f);
    EXPECT_FLOAT_EQ (ui::nextZoomStep (1.2f), 1.45f);
    EXPECT_FLOAT_EQ (ui::nextZoomStep (1.45f), 0.85f);
    EXPECT_FLOAT_EQ (ui::nextZoomStep (0.85f), 1.0f);
    // 700 / 608 is about 1.151, more than 0.04 from 1.2, so it belongs to no step and the cycle
    // restarts at 1. So does 1.8 below, which is not part of the cycle.
    EXPECT_FLOAT_EQ (ui::nextZoomStep (700.0f / 608.0f), 1.0f);   // a corner-dragged size
    EXPECT_FLOAT_EQ (ui::nextZoomStep (1.23f), 1.45f);            // within 0.04 of a step
    EXPECT_FLOAT_EQ (ui::nextZoomStep (1.8f), 1.0f);

    EXPECT_TRUE (ui::zoomEntryTicked (1.19f, 120));
    EXPECT_FALSE (ui::zoomEntryTicked (1.18f, 120));
    EXPECT_TRUE (ui::inZoomCorner ({ 608 - 27, 384 - 27 }, 608, 384));
    // The corner reaches 27 pixels in from the right and bottom edges, and both distances must
    // fit.
    EXPECT_FALSE (ui::inZoomCorner ({ 608 - 28, 384 - 27 }, 608, 384));
    EXPECT_FALSE (ui::inZoomCorner ({ 608 - 27, 384 - 28 }, 608, 384));
}
