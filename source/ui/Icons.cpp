/*
 * Draws one-colour icons by name from vector paths. drawIcon() tries the soft set first when soft
 * theming is on, with older names translated by softName(), and otherwise paints the plain disc.
 * drawSoftIcon() accepts a name only if softNames lists it, then picks a drawing. The drawings are
 * written in units of a 24 x 24 square that SoftGrid maps onto the target area. The helpers set no
 * colour themselves, so it must be set on the Graphics before they run.
 */
#include "Icons.h"
#include "settings/ThemeState.h"

#include <algorithm>
#include <array>
#include <utility>

namespace merok::ui
{

namespace
{
    /** The 24-unit design square of the soft set, centred in the area at scale k. */
    struct SoftGrid
    {
        // Top left corner of the design square, in the coordinates of the target.
        juce::Point<float> origin;
        // Pixels per design unit.
        float k;

        juce::Point<float> operator() (float x, float y) const noexcept { return origin + juce::Point<float> (x, y) * k; }
        // For sizes such as diameters: scaled like a point, but not moved by the origin.
        float length (float units) const noexcept { return units * k; }
    };

    SoftGrid softGrid (juce::Rectangle<float> area) noexcept
    {
        // The shorter side sets the scale and the longer one is left with equal margins. An area
        // of 48 x 30 at (0, 0) gives k = 1.25 and origin (24 - 15, 15 - 15) = (9, 0), so unit
        // point (12, 12) lands on the centre (24, 15).
        const auto k = juce::jmin (area.getWidth(), area.getHeight()) / 24.0f;
        return { area.getCentre() - juce::Point<float> (12.0f * k, 12.0f * k), k };
    }

    juce::PathStrokeType softStroke (const SoftGrid& grid)
    {
        // Lines are 1.9 units thick but at least 1.3 px, so small icons stay legible. At 24 px
        // that is 1.9 px; at 12 px, 0.95 is raised to 1.3. The floor takes over below about 16.4
        // px.
        return { juce::jmax (1.9f * grid.k, 1.3f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    void fillDisc (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }

    /** The small filled disc that stands for an icon without a drawing of its own. */
    void drawFallbackDisc (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The diameter is 0.3 of the shorter side: 6 px in a 20 px area.
        fillDisc (g, area.getCentre(), 0.6f * juce::jmin (area.getWidth(), area.getHeight()) / 2.0f);
    }

    void drawPalette (juce::Graphics& g, const SoftGrid& p)
    {
        juce::Path outline;
        // Runs from the top centre down the left side to the bottom, through the notch at the
        // lower right and back up to the starting point. The last curve ends where the path began,
        // so no closing line is needed.
        outline.startNewSubPath (p (12, 3));
        outline.cubicTo (p (6, 3), p (3, 7.5f), p (3, 12));
        outline.cubicTo (p (3, 17.5f), p (7.5f, 21), p (12, 21));
        outline.quadraticTo (p (14, 21), p (13.5f, 18.5f));
        outline.quadraticTo (p (13, 15.5f), p (16, 15.5f));
        outline.lineTo (p (18, 15.5f));
        outline.quadraticTo (p (21, 15.5f), p (21, 12));
        outline.cubicTo (p (21, 6.5f), p (17, 3), p (12, 3));
        g.strokePath (outline, softStroke (p));

        for (auto well : { p (8, 11), p (11, 7), p (15.5f, 7.5f) })
            fillDisc (g, well, p.length (3));
    }

    void drawLines (juce::Graphics& g, const SoftGrid& p, std::initializer_list<std::array<float, 4>> lines)
    {
        juce::Path path;

        for (auto& l : lines)
        {
            // Each entry is x1, y1, x2, y2 and starts its own sub-path, so separate lines are not
            // joined. All are stroked in one go, which keeps a translucent colour from doubling
            // where lines cross.
            path.startNewSubPath (p (l[0], l[1]));
            path.lineTo (p (l[2], l[3]));
        }

        g.strokePath (path, softStroke (p));
    }

    void drawPolyline (juce::Graphics& g, const SoftGrid& p, std::initializer_list<juce::Point<float>> points, bool filled)
    {
        juce::Path path;
        bool first = true;

        for (auto& point : points)
        {
            // exchange() returns the old value, so this is true for the first point only.
            if (std::exchange (first, false))
                path.startNewSubPath (p (point.x, point.y));
            else
                path.lineTo (p (point.x, point.y));
        }

        // Closing comes before both the fill and the stroke below, so the outline also covers the
        // last edge. That stroke rounds the corners and widens the shape by half its thickness.
        // Unfilled shapes such as the chevrons stay open.
        if (filled)
        {
            path.closeSubPath();
            g.fillPath (path);
        }

        g.strokePath (path, softStroke (p));
    }

    /** The soft set in dispatch order. Names without a drawing of their own here draw the
        fallback disc; the dispatch (and its answer) stays the same. */
    constexpr std::array<const char*, 66> softNames {
        "clean", "choir", "head3d", "note", "sliders", "mic", "up", "down", "planet", "rec", "trash",
        "hand", "pencil", "sparkles", "redo", "undo", "bolt", "target", "sawwave", "folder", "dice",
        "lock", "shuffle", "ear", "flame", "sun", "lowshelf", "highshelf", "lowcut", "highcut",
        "letters", "smooth", "bars", "clock", "volume", "duck", "expand", "swirl", "echo", "repeat",
        "magnet", "feather", "face", "copies", "select", "paste", "width", "pan", "headphones",
        "wind", "cloud", "x", "palette", "plus", "minus", "fit", "chevronL", "chevronR", "chevronD",
        "play", "stop", "power", "help", "link", "mixknob", "speaker"
    };

    // None of the names translated here is in softNames, so drawSoftIcon() would refuse them if it
    // were called without this step.
    juce::String softName (const juce::String& name)
    {
        if (name == "mix")                       return "mixknob";
        if (name == "output")                    return "speaker";
        if (name == "air" || name == "breath")   return "wind";
        if (name == "space")                     return "planet";
        return name;
    }

    /** The plain set ("freeze", "vinyl", "breathing", "pump", "breath", "air", "space",
        "binaural", "color", "hypnosis", "tighten", "mix", "output", "tuning", "sub", "guts",
        "pedal", "frisson", "glide", "grit") has no drawing in this plug-in: every plain name,
        like any unknown one, draws the fallback disc. */
    void drawPlainIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        g.setColour (colour);
        drawFallbackDisc (g, area);
    }
}

bool drawSoftIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour)
{
    // This test comes before anything touches the Graphics, so a refusal leaves the colour as it
    // was. A drawing added below is reached only if its name is also in softNames.
    if (std::none_of (softNames.begin(), softNames.end(), [&name] (const char* known) { return name == known; }))
        return false;

    g.setColour (colour);
    const auto p = softGrid (area);

    if      (name == "palette")  drawPalette (g, p);
    else if (name == "plus")     drawLines (g, p, { { 12, 5, 12, 19 }, { 5, 12, 19, 12 } });
    else if (name == "minus")    drawLines (g, p, { { 5, 12, 19, 12 } });
    else if (name == "x")        drawLines (g, p, { { 6, 6, 18, 18 }, { 18, 6, 6, 18 } });
    else if (name == "chevronL") drawPolyline (g, p, { { 15, 5 }, { 8, 12 }, { 15, 19 } }, false);
    else if (name == "chevronR") drawPolyline (g, p, { { 9, 5 }, { 16, 12 }, { 9, 19 } }, false);
    else if (name == "chevronD") drawPolyline (g, p, { { 5, 9 }, { 12, 16 }, { 19, 9 } }, false);
    else if (name == "play")     drawPolyline (g, p, { { 8, 5 }, { 19, 12 }, { 8, 19 } }, true);
    else if (name == "stop")     drawPolyline (g, p, { { 6, 6 }, { 18, 6 }, { 18, 18 }, { 6, 18 } }, true);
    else                         drawFallbackDisc (g, area);

    return true;
}

void drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour)
{
    // A refused soft icon has painted nothing, so the plain disc below does not land on top of a
    // half-drawn one.
    if (softTheme() && drawSoftIcon (g, softName (name), area, colour))
        return;

    drawPlainIcon (g, area, colour);
}

} // namespace merok::ui
