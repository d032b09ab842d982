/*
 * Draws the animated eye logo directly from the time value, with no state between frames. The bars
 * are painted first, then the pupil, then the ring, so later parts lie on top. The bars leave a
 * round hole for the pupil, and pupilOffset supplies a shift small enough to stay within it.
 */
#include "ArdixMark.h"
#include "Easing.h"
#include "settings/ColourRoles.h"

#include <cmath>

namespace merok::ui
{

namespace
{
    /** 0 at q = -1, 1 at q = 0, with a small overshoot between: the bars' and pupil's rise. */
    float ease (float q) noexcept          { return 1.0f + 1.9f * q * q + 2.9f * q * q * q; }

    /** Radius of the hole the pupil cuts into the middle bars, in units of size. */
    float pupilGap (float t) noexcept
    {
        if (t < 0.75f)
            return 0.0f;

        // The hole opens from 0.75 to 1.1 seconds, starting a little before the pupil appears at
        // 0.82.
        return 0.3f * ease (juce::jmin ((t - 0.75f) / 0.35f, 1.0f) - 1.0f);
    }

    /** Blue on the left through ice to red on the right, v in 0..1. */
    juce::Colour rampColour (float v)
    {
        // Both halves meet at ice when v is 0.55, so the ramp has no jump there.
        const juce::Colour blue (col::blue), ice (col::ice), red (col::red);
        return v < 0.55f ? blue.interpolatedWith (ice, v / 0.55f)
                         : ice.interpolatedWith (red, (v - 0.55f) / 0.45f);
    }

    void fillPill (juce::Graphics& g, float x, float y, float width, float height)
    {
        g.fillRoundedRectangle (x, y, width, height, width / 2.0f);
    }
}

void paintArdixMark (juce::Graphics& g, float cx, float cy, float size, float t,
                     const juce::Colour* colour, juce::Point<float> pupil, const float*)
{
    const float S = size;
    const float w = 0.052f * S;
    const float P = pupilGap (t);
    // The wobble has full strength up to 0.3 seconds and is gone at 1.05.
    const float wobble = 1.0f - smoothstep (clamp01 ((t - 0.3f) / 0.75f));

    for (int i = 0; i < 15; ++i)
    {
        // Bars are numbered from the middle, -7 to 7. Limiting x to 0.92 keeps the cosine above
        // zero, which the fractional power needs.
        const int j = i - 7;
        const float x = 0.92f * (float) j / 7.0f;
        const float outline = std::pow (std::cos (x * juce::MathConstants<float>::halfPi), 0.85f);

        // Outer bars rise later.
        const float e = 2.0f * (t - 0.2f - 0.03f * (float) std::abs (j));
        // Each rise lasts half a second and starts 0.03 seconds later per step outwards: the
        // middle bar runs from 0.2 to 0.7, the outermost from 0.41 to 0.91.
        const float q = e < 0.0f ? -1.0f : juce::jmin (e, 1.0f) - 1.0f;
        const float m = juce::jmax (0.0f, (1.0f + 0.35f * wobble * std::sin (1.7f * (float) i + 22.0f * t)) * ease (q));
        // This is half the bar's height in units of size. It goes from a stub of 0.03 to the
        // outline, 0.44 for the middle bar.
        const float h = juce::jmax (0.03f, 0.03f + m * (juce::jmax (0.44f * outline, 0.03f) - 0.03f));

        auto barColour = colour != nullptr ? *colour : rampColour (clamp01 ((x + 1.0f) / 2.0f));
        const float fade = smoothstep (clamp01 ((t - 0.02f * (float) std::abs (j)) / 0.18f));
        barColour = barColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) barColour.getAlpha() * fade)));
        g.setColour (barColour);

        const float X = cx + x * S - w / 2.0f;

        if (P > std::abs (x))
        {
            // Half the chord of the hole at this x, plus the radius of the pill's round end. With
            // P = 0.3 and x = 0 the gap is 0.326, and the cap of 0.026 then ends exactly on the
            // hole's edge.
            const float gap = std::sqrt (P * P - x * x) + 0.026f;

            // A bar too short to reach beyond the hole is left out altogether.
            if (gap > 0.0f && h > gap)
            {
                fillPill (g, X, cy - h * S - w / 2.0f, w, (h - gap) * S + w);
                fillPill (g, X, cy + gap * S - w / 2.0f, w, (h - gap) * S + w);
            }
        }
        else
        {
            fillPill (g, X, cy - h * S - w / 2.0f, w, 2.0f * h * S + w);
        }
    }

    if (t > 0.82f)
    {
        // The settled radius is 0.105, so with the largest offset of 0.165 the pupil reaches 0.27,
        // inside the hole of 0.3.
        const float r = juce::jmax (ease (juce::jmin ((t - 0.82f) / 0.3f, 1.0f) - 1.0f), 0.0f) * 0.105f * S;
        g.setColour (colour != nullptr ? *colour : juce::Colour (col::text));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre ({ cx + pupil.x * S, cy + pupil.y * S }));
    }

    if (t > 0.85f && t < 1.5f)
    {
        // As f goes from 0 to 1 the ring widens from the pupil's radius to 0.605 of size and fades
        // out.
        const float f = (t - 0.85f) / 0.65f;
        const float radius = (0.105f + 0.5f * f) * S;
        g.setColour (juce::Colour (col::ice).withAlpha ((1.0f - f) * 0.6f));
        g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({ cx, cy }), juce::jmax (0.008f * S, 1.0f));
    }
}

juce::Point<float> pupilOffset (juce::Point<float> mouse, juce::Point<float> centre, float size) noexcept
{
    const auto d = mouse - centre;
    const auto distance = d.getDistanceFromOrigin();

    // The distance test also protects the division below.
    if (size <= 0.0f || distance < 0.001f)
        return {};

    // Dividing by the distance leaves only the direction. At size 100 and distance 90 the length
    // is 0.165 * (1 - 1/e), about 0.104.
    return d * (0.165f * (1.0f - std::exp (-distance / (0.9f * size))) / distance);
}

} // namespace merok::ui
