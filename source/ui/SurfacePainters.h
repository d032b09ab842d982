#pragma once

#include <juce_graphics/juce_graphics.h>

namespace merok::ui
{

// The suite's hardware surfaces. Each reads the current theme itself. [message thread]

/** A rounded metal surface: a vertical gradient from top to bottom, the brushed texture over
    it at opacity grain x the theme's grain factor, and in Prestige a horizontal sheen on areas
    more than 6 px high. */
void fillMetal (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                juce::Colour top, juce::Colour bottom, float grain);

/** The shared 1024 x 128 brushed-metal texture, generated on first use (the same bytes in
    every run); freed with the shared fonts when the last Fonts::Ref goes. */
const juce::Image& brushedTile();

/** Where the tile lives; a null image until it is generated. */
juce::Image& brushedTileSlot();

/** The backdrop of the dark themes (Phosphor, Ember, Prestige) over a component's local
    bounds; draws nothing in themes 0 and 2. */
void paintThemeBackdrop (juce::Graphics& g, juce::Rectangle<float> area);

/** The edge of a box on a surface: a dark rim, then a line along the top and one along the
    bottom, each inset by the corner radius. */
struct Bevel
{
    juce::Colour topLine, bottomLine;
};

/** Sunk into the surface (a well, a pressed button): shade along the top, light along the bottom. */
Bevel sunkBevel();

/** Standing out of it (the plate, a button at rest): light along the top, shade along the bottom. */
Bevel raisedBevel();

/** Draws the bevel of a box whose fill is already painted: the rim is a black/0xbf outline
    0.5 inside the box, 1.2 thick; the lines are 1.2 high, 1.4 below the top and 2.4 above the
    bottom. Sizes clamp at 0, so an empty box draws nothing visible. */
void drawBevel (juce::Graphics& g, juce::Rectangle<float> box, float cornerRadius, Bevel bevel);

/** A 10-pixel slotted screw head centred there; the last argument does not change it. */
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float unused = 0.0f);

} // namespace merok::ui
