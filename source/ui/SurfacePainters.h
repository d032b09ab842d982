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

/** A 10-pixel slotted screw head centred there; the last argument does not change it. */
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float unused = 0.0f);

} // namespace merok::ui
