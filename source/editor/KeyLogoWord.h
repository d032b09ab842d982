#pragma once

#include <juce_graphics/juce_graphics.h>

namespace merok::keylogo
{

/** One bar of the logo-word picture, in units of the picture's scale: its x position, the
    widths its long and short segments reach at the end of the morph, and its segments
    (from, to) along y; unused segments are (0, 0) and counted by numLong / numShort. */
struct Bar
{
    float x, longWidth, shortWidth;
    int numLong;
    float longSegments[2][2];
    int numShort;
    float shortSegments[3][2];
};

extern const Bar kMix[15];

/** The picture the logo morphs into while hovered, centred at (cx, cy), in the graphics
    context's current colour. m = 0 draws an eye of thin strokes at scale 40; m = 1 the full
    picture at scale 58. */
void paintLogoWord (juce::Graphics& g, float cx, float cy, float m);

} // namespace merok::keylogo
