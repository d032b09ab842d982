/*
 * Computes every rectangle of the panel once, from width and height, so that painting and child
 * components share the same places. Vertical positions are fixed except for the footer, which
 * hangs from the bottom edge; extra width goes to the right-hand boxes and the full-width bands.
 */
#include "PanelLayout.h"

namespace merok
{

PanelLayout::PanelLayout (float W, float H)
    : width (W), height (H)
{
    // Whole units for the integer rectangles, such as those of the header buttons.
    const int w = (int) W;

    header.band = { 0, 0, W, 64 };
    header.shadowLine = { 0, 62.5f, W, 1.5f };
    header.lightLine = { 0, 64, W, 1.2f };
    // Width 0 on purpose: paintHeaderBand widens both lines to the measured text.
    header.brandLine = { 24, 4, 0, 16 };
    header.productWord = { 24, 20, 0, 36 };
    header.productWordShadowY = 18.5f;
    header.logoCentre = { W / 2.0f, 32.0f };
    header.logoSize = 40.0f;
    header.logoArea = { W / 2.0f - 64.0f, 0.0f, 128.0f, 64.0f };
    header.logoHover = { w / 2 - 48, 3, 96, 58 };
    // The buttons are placed from right to left, each from its neighbour's x, so this order must
    // stay. At 760 wide they start at 684, 614 and 562, with gaps of 8.
    header.langButton = { w - 76, 17, 52, 30 };
    header.zoomButton = { header.langButton.getX() - 70, 17, 62, 30 };
    header.themeButton = { header.zoomButton.getX() - 52, 17, 44, 30 };

    nameBox.caption = { 0, 74, W, 18 };
    nameBox.box = { 24, 96, W - 48, 56 };
    // KeyPanel starts with a 0 x 0 layout, where w - 88 would be negative.
    nameBox.label = { 44, 102, juce::jmax (w - 88, 0), 38 };
    nameBox.glow = { 25.5f, 97.5f, juce::jmax (W - 51.0f, 0.0f), 53 };
    nameBox.meter = { 42, 142, W - 84, 3 };

    plate.area = { 16, 166, W - 32, 236 };
    plate.dropShadow = { 16, 169, W - 32, 236 };
    plate.screws = { juce::Point<float> (27, 177), { W - 27, 177 }, { 27, 391 }, { W - 27, 391 } };

    keyWindow.box = { 40, 186, 300, 196 };
    keyWindow.label = { 54, 194, 272, 16 };
    keyWindow.tonic = { 40, 208, 300, 96 };
    keyWindow.mode = { 40, 304, 300, 26 };
    keyWindow.scale = { 52, 336, 276, 24 };
    keyWindow.placeholder = { 40, 210, 300, 96 };
    keyWindow.listening = { 40, 310, 300, 24 };
    keyWindow.pressPlay = { 40, 336, 300, 20 };

    // R: the chord box's inner width; the degree column takes up to 120 of it at the right.
    const float R = W - 420;
    // At 760 wide, R is 340 and the degree column starts at 586, just where the name's 220 units
    // end. At 500 wide, R is 80: the column takes all of it and the name gets 0.
    const float degreeWidth = juce::jmin (R, 120.0f);
    const float degreeX = 366 + R - degreeWidth;
    chordBox.box = { 352, 186, W - 392, 92 };
    chordBox.label = { 366, 194, R, 16 };
    chordBox.placeholder = { 366, 208, juce::jmax (R, 0.0f), 64 };
    chordBox.name = { 366, 208, juce::jmax (R - 120, 0.0f), 64 };
    chordBox.numeral = { degreeX, 208, degreeWidth, 48 };
    chordBox.caption = { degreeX, 256, degreeWidth, 16 };

    // T: the tuning box's width, in whole units; the confidence box takes the rest of the row.
    const float T = (float) ((w - 404) / 2);
    // At 761 wide, T is 178 and C is 179: the odd unit goes to the confidence box, whose right
    // edge thus stays at W - 40, flush with the chord box.
    const float X = T + 364, C = W - T - 404;
    tuning.box = { 352, 290, T, 92 };
    tuning.label = { 366, 298, T - 28, 16 };
    tuning.value = { 352, 312, T, 44 };
    tuning.below = { 352, 354, T, 20 };
    confidence.box = { X, 290, C, 92 };
    confidence.label = { X + 14, 298, C - 28, 16 };
    confidence.value = { X, 312, C, 44 };
    confidence.below = { X + 18, 362, C - 36, 5 };

    beatRow.box = { 16, 412, W - 32, 40 };
    beatRow.lampGlow = { 28, 422, 20, 20 };
    beatRow.lamp = { 32, 426, 12, 12 };
    beatRow.litFrom = { 38, 426 };
    beatRow.litTo = { 38, 438 };
    beatRow.darkCentre = { 36.2f, 428.4f };
    beatRow.darkEdge = { 38, 438 };
    beatRow.text = { 56, 412, juce::jmax (W - 88, 0.0f), 40 };

    // The beat row ends at 452, so the footer stays clear of it from a height of 478 upwards.
    footer.band = { 0, H - 26, W, 26 };
    footer.line = { 0, H - 26, W, 1.5f };
}

} // namespace merok
