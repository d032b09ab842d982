/*
 * Paints a screw head in layers: a gradient disc, a dark rim, then the slot on top. All sizes are
 * fixed in pixels, so only the position and the theme change the result.
 */
#include "SurfacePainters.h"
#include "PaintedTheme.h"
#include "settings/ThemeMap.h"

namespace merok::ui
{

namespace
{
    /** The gold of Prestige's screws and knob caps, top to bottom. */
    juce::ColourGradient goldGradient (juce::Point<float> top, juce::Point<float> bottom)
    {
        juce::ColourGradient gold (juce::Colour (0xFFF7DF96), top, juce::Colour (0xFF6E4C1A), bottom, false);
        // The tone darkens to 0.62, brightens again at 0.8 and ends darkest, which reads as a
        // reflection near the lower edge.
        gold.addColour (0.38, juce::Colour (0xFFD8AC52));
        gold.addColour (0.62, juce::Colour (0xFFA87A30));
        gold.addColour (0.8, juce::Colour (0xFFC99A46));
        return gold;
    }
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float)
{
    const auto theme = paintedTheme();
    const auto head = juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre);
    const juce::Point<float> top (centre.x, centre.y - 5.0f), bottom (centre.x, centre.y + 5.0f);

    // The gold is used as it is; the greys of the other themes go through themeMap().
    if (theme == 4)
        g.setGradientFill (goldGradient (top, bottom));
    else
        g.setGradientFill (juce::ColourGradient (themeMap (juce::Colour (0xFFE6E4DE), theme), top,
                                                 themeMap (juce::Colour (0xFF86847E), theme), bottom, false));
    g.fillEllipse (head);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawEllipse (head, 0.9f);
    // The slot rises to the right by 2 px over 5.6, a tilt of about 20 degrees.
    g.drawLine (centre.x - 2.8f, centre.y + 1.0f, centre.x + 2.8f, centre.y - 1.0f, 1.3f);
}

} // namespace merok::ui
