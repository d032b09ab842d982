/*
 * Draws a dark rounded outline with a highlight and a shadow line just inside its top and bottom
 * edges.
 */
#include "SurfacePainters.h"

namespace merok::ui
{

namespace
{
    juce::Colour black (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }
    juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
}

// Dark above and light below looks pressed in; raisedBevel reverses the order.
Bevel sunkBevel() { return { black (0x80), white (0x24) }; }
Bevel raisedBevel() { return { white (0x47), black (0x59) }; }

void drawBevel (juce::Graphics& g, juce::Rectangle<float> box, float cornerRadius, Bevel bevel)
{
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();

    g.setColour (black (0xbf));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), cornerRadius, 1.2f);

    // The lines stop short of the rounded corners: width 100 with radius 6 leaves 88.
    const float lineWidth = w - 2.0f * cornerRadius;
    g.setColour (bevel.topLine);
    g.fillRect (juce::Rectangle<float> (x + cornerRadius, y + 1.4f, lineWidth, 1.2f));
    g.setColour (bevel.bottomLine);
    // Starting 2.4 above the bottom leaves 1.2 free beneath the line.
    g.fillRect (juce::Rectangle<float> (x + cornerRadius, box.getBottom() - 2.4f, lineWidth, 1.2f));
}

} // namespace merok::ui
