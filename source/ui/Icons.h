#pragma once

#include <juce_graphics/juce_graphics.h>

namespace merok::ui
{

/** Draws a named icon in one colour, in the centred square of side min (w, h) of the area.
    With soft theming on the soft set draws it (old names translated: "mix" -> "mixknob",
    "output" -> "speaker", "air" and "breath" -> "wind", "space" -> "planet"); otherwise, or
    for a name the soft set does not know, the plain set, whose unknown names draw a small disc. */
void drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);

/** Draws an icon of the soft set (24-unit grid); returns false, having drawn nothing, for a
    name the set does not know. */
bool drawSoftIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);

} // namespace merok::ui
