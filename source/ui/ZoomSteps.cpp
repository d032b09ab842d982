/*
 * Converts between zoom factors, window sizes and the zoom controls' texts and entries, keeping no
 * state of its own.
 */
#include "ZoomSteps.h"

#include <cmath>

namespace merok::ui
{

juce::Point<int> windowSizeFor (float zoom, int baseWidth, int baseHeight) noexcept
{
    // For a design width of 760 at zoom 1.2 this gives 729.6, hence a window 730 wide.
    const double scale = (double) windowScale * (double) zoom;
    // std::lround rounds halves away from zero.
    return { (int) std::lround (baseWidth * scale), (int) std::lround (baseHeight * scale) };
}

float storedZoom (const juce::var& value) noexcept
{
    double zoom = 1.0;

    if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
    {
        zoom = (double) value;
    }
    else if (value.isString())
    {
        // A state loaded from XML holds its numbers as text.
        const auto text = value.toString().trim();
        // Text such as "wide" would otherwise parse as 0 and end up at the minimum zoom instead of
        // 1.0.
        if (text.isEmpty() || ! text.containsOnly ("0123456789.+-eE"))
            return 1.0f;
        zoom = text.getDoubleValue();
    }
    else
    {
        return 1.0f;
    }

    // Tested before the limits, which would turn an infinite value into 1.8 or 0.7 rather than
    // 1.0.
    if (! std::isfinite (zoom))
        return 1.0f;

    return juce::jmax (juce::jmin ((float) zoom, maxZoom), minZoom);
}

float nextZoomStep (float zoom) noexcept
{
    // The tolerance absorbs whole-pixel window sizes: 730 / 608 is about 1.2007, yet must still
    // count as the 1.2 step.
    const auto near = [zoom] (float step) { return std::abs (zoom - step) < 0.04f; };

    if (near (1.45f)) return 0.85f;
    if (near (1.2f))  return 1.45f;
    if (near (1.0f))  return 1.2f;
    return 1.0f;
}

juce::String zoomButtonText (float zoom)
{
    return juce::String (juce::roundToInt (zoom * 100.0f)) + "%";
}

bool zoomEntryTicked (float zoom, int percent) noexcept
{
    return std::abs (zoom * 100.0f - (float) percent) < 2.0f;
}

bool inZoomCorner (juce::Point<int> point, int editorWidth, int editorHeight) noexcept
{
    // Strict comparison: in a window 608 wide, x must be at least 581.
    return point.x > editorWidth - zoomCornerSize && point.y > editorHeight - zoomCornerSize;
}

juce::PopupMenu zoomMenu (float zoom, bool french)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (french ? juce::String (juce::CharPointer_UTF8 ("Taille de la fen\xc3\xaatre"))
                                  : juce::String ("Window size"));

    for (size_t i = 0; i < zoomMenuPercents.size(); ++i)
    {
        const int percent = zoomMenuPercents[i];
        // Ids start at 1 because JUCE reports a dismissed menu as 0; the chosen percentage is at
        // index id - 1.
        menu.addItem ((int) i + 1, juce::String (percent) + " %", true, zoomEntryTicked (zoom, percent));
    }

    return menu;
}

} // namespace merok::ui
