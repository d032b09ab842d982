/*
 * Paints a backdrop in three layers whose order matters: an opaque vertical gradient, a faint
 * radial glow in the accent colour, then a translucent tiled texture over both. Themes other than
 * 1, 3 and 4 leave the area untouched.
 */
#include "SurfacePainters.h"
#include "PaintedTheme.h"
#include "settings/ColourRoles.h"

namespace merok::ui
{

void paintThemeBackdrop (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto theme = paintedTheme();

    if (theme != 1 && theme != 3 && theme != 4)
        return;

    const auto w = area.getWidth(), h = area.getHeight();

    juce::uint32 top = 0xFF1E1D21, bottom = 0xFF060607;   // Prestige
    if (theme == 1)      { top = 0xFF0E2617; bottom = 0xFF020604; }
    else if (theme == 3) { top = 0xFF2A170D; bottom = 0xFF080504; }

    g.setGradientFill (juce::ColourGradient (juce::Colour (top), w / 2.0f, 0.0f, juce::Colour (bottom), w / 2.0f, h, false));
    g.fillRect (area);

    // The accent's glow from above the centre.
    const auto glow = vx::accent.withAlpha ((juce::uint8) (theme == 1 ? 0x14 : 0x1A));
    // The second point sets the radius, 0.55 of the width. Fading to the accent at zero alpha
    // keeps the hue constant out to the edge.
    g.setGradientFill (juce::ColourGradient (glow, w / 2.0f, 0.12f * h,
                                             vx::accent.withAlpha ((juce::uint8) 0), w / 2.0f + 0.55f * w, 0.12f * h, true));
    g.fillRect (area);

    g.setTiledImageFill (brushedTile(), 0, 0, 0.7f);
    g.fillRect (area);
}

} // namespace merok::ui
