/*
 * Paints a brushed-metal surface in up to three passes over one rounded path: colour gradient,
 * grain texture, and a sheen for theme 4. Their order matters, as the later passes are translucent
 * and tint what lies below.
 */
#include "SurfacePainters.h"
#include "PaintedTheme.h"

namespace merok::ui
{

namespace
{
    /** How strongly each theme shows the brushed texture. */
    float grainFactor (int theme) noexcept
    {
        switch (theme)
        {
            case 1:  return 0.75f;
            case 3:  return 0.85f;
            case 4:  return 0.8f;
            default: return 1.0f;
        }
    }

    /** Prestige's light sweeping in from the left edge. */
    juce::ColourGradient prestigeSheen (juce::Rectangle<float> area)
    {
        const auto white = juce::Colours::white;
        juce::ColourGradient sheen (white.withAlpha ((juce::uint8) 0x21), area.getX(), area.getY(),
                                    white.withAlpha ((juce::uint8) 0), area.getX() + 0.45f * area.getWidth(), area.getY(), false);
        // The gradient covers the left 45 % of the area. At 200 px wide it spans 90 px: the light
        // fades out at 67.5, glows faintly again at 81 and is gone at 90.
        sheen.addColour (0.75, white.withAlpha ((juce::uint8) 0));
        sheen.addColour (0.9, white.withAlpha ((juce::uint8) 0x0D));
        return sheen;
    }
}

void fillMetal (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                juce::Colour top, juce::Colour bottom, float grain)
{
    juce::Path shape;
    shape.addRoundedRectangle (area, cornerRadius);

    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    g.fillPath (shape);

    const auto theme = paintedTheme();
    const auto opacity = grain * grainFactor (theme);

    if (opacity > 0.0f)
    {
        // The tile is anchored at the origin of the Graphics, not of the area, so neighbouring
        // surfaces in one component share a continuous grain.
        g.setTiledImageFill (brushedTile(), 0, 0, opacity);
        g.fillPath (shape);
    }

    if (theme == 4 && area.getHeight() > 6.0f)
    {
        g.setGradientFill (prestigeSheen (area));
        g.fillPath (shape);
    }
}

} // namespace merok::ui
