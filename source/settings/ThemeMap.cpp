/*
 * Moves a colour into a theme by rules on hue, saturation and brightness instead of a lookup
 * table. themeMap splits the colour with hsbOf, sorts it with classify, and retint hands class and
 * triple to one rule function per theme. The result goes back through the framework's conversion
 * with the original alpha. No state is kept between calls, so the same colour and theme id give
 * the same result.
 */
#include "ThemeMap.h"

namespace merok::ui
{

namespace
{
    float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

    // Red and warm land on the same green hue, 0.4, and differ in their floors for saturation and
    // brightness, so a dark red still comes out at brightness 0.6 or more. Other hues are squeezed
    // into 0.31..0.41: hue 0.6 becomes 0.36 + 0.1 * 0.1 = 0.37.
    Hsb phosphor (ColourClass kind, const Hsb& c) noexcept
    {
        switch (kind)
        {
            case ColourClass::red:   return { 0.4f, clamp01 (std::max (0.85f * c.sat, 0.6f)), clamp01 (std::max (c.bri, 0.6f)) };
            case ColourClass::grey:  return c.bri < 0.5f ? Hsb { 0.39f, 0.55f, 0.62f * c.bri } : Hsb { 0.39f, 0.3f, c.bri };
            case ColourClass::warm:  return { 0.4f, clamp01 (std::max (0.85f * c.sat, 0.55f)), clamp01 (std::max (c.bri, 0.55f)) };
            case ColourClass::other: break;
        }
        return { 0.36f + 0.1f * (c.hue - 0.5f), 0.55f * c.sat, c.bri < 0.5f ? 0.7f * c.bri : c.bri };
    }

    // Turns light and dark round for greys: black gets brightness 0.95 and white 0.95 - 0.84 =
    // 0.11. In the other class, colours brighter than 0.55 are darkened, while darker ones become
    // pale, so brightness 0.2 gives 0.95 - 0.15 = 0.8.
    std::optional<Hsb> alu (ColourClass kind, const Hsb& c) noexcept
    {
        switch (kind)
        {
            // No triple means that themeMap hands back the original colour object, with no
            // conversion there and back.
            case ColourClass::red:   return std::nullopt;
            case ColourClass::grey:  return Hsb { 0.6f, 0.04f, clamp01 (0.95f - 0.84f * c.bri) };
            case ColourClass::warm:  return c.bri > 0.55f ? Hsb { 0.005f, clamp01 (std::max (c.sat, 0.72f)), 0.86f }
                                                          : Hsb { 0.005f, clamp01 (0.45f * c.sat), clamp01 (0.95f - 0.6f * c.bri) };
            case ColourClass::other: break;
        }
        return c.bri > 0.55f ? Hsb { c.hue, std::min (1.0f, 1.2f * c.sat), 0.62f * c.bri }
                             : Hsb { c.hue, 0.4f * c.sat, 0.95f - 0.75f * c.bri };
    }

    Hsb ember (ColourClass kind, const Hsb& c) noexcept
    {
        switch (kind)
        {
            case ColourClass::red:   return { 0.065f, clamp01 (std::max (c.sat, 0.8f)), clamp01 (std::max (c.bri, 0.62f)) };
            case ColourClass::grey:  return c.bri < 0.5f ? Hsb { 0.055f, 0.38f, 0.85f * c.bri } : Hsb { 0.07f, 0.14f, c.bri };
            case ColourClass::warm:  return { 0.065f, clamp01 (std::max (c.sat, 0.78f)), clamp01 (std::max (c.bri, 0.6f)) };
            case ColourClass::other: break;
        }
        // Pulls the hue about two thirds of the way towards 0.05: hue 0.6 becomes 0.05 + 0.35 *
        // 0.55 = 0.2425.
        return { 0.05f + 0.35f * (c.hue - 0.05f), 0.75f * c.sat, c.bri };
    }

    Hsb prestige (ColourClass kind, const Hsb& c) noexcept
    {
        switch (kind)
        {
            case ColourClass::red:   return { 0.1f, clamp01 (std::max (0.9f * c.sat, 0.78f)), clamp01 (std::max (0.92f * c.bri, 0.72f)) };
            case ColourClass::grey:  return c.bri < 0.5f ? Hsb { 0.63f, 0.1f, 0.8f * c.bri } : Hsb { 0.6f, 0.05f, std::min (1.0f, 1.03f * c.bri) };
            // Bright warm colours get a floor of 0.84 for brightness, while darker ones are dimmed
            // by a tenth, so the two sides of 0.55 move apart.
            case ColourClass::warm:  return c.bri > 0.55f ? Hsb { 0.118f, clamp01 (std::max (0.85f * c.sat, 0.58f)), clamp01 (std::max (c.bri, 0.84f)) }
                                                          : Hsb { 0.11f, clamp01 (0.8f * c.sat), 0.9f * c.bri };
            case ColourClass::other: break;
        }
        return { c.hue, 0.75f * c.sat, c.bri };
    }
}

Hsb hsbOf (juce::Colour c) noexcept
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    const int max = std::max ({ r, g, b });
    const int min = std::min ({ r, g, b });

    // Black leaves here because the saturation below divides by max.
    if (max == 0)
        return {};

    const auto d = (float) (max - min);
    float hue = 0.0f;

    // Equal channels have no hue and would divide by zero, so greys keep hue 0.
    if (max != min)
    {
        // Hue is counted in sixths of a turn from the strongest channel. For (255, 0, 51) this
        // gives -51 / 255 = -0.2, then -0.033 after the division by 6, and the wrap below makes it
        // 0.967.
        if (max == r)      hue = (float) (g - b) / d;
        else if (max == g) hue = 2.0f + (float) (b - r) / d;
        else               hue = 4.0f + (float) (r - g) / d;

        hue /= 6.0f;
        if (hue < 0.0f)
            hue += 1.0f;
    }

    return { hue, d / (float) max, (float) max / 255.0f };
}

ColourClass classify (const Hsb& c) noexcept
{
    // A brightness of 0 (black) also has saturation 0, so it falls under the first test.
    if (c.sat < 0.22f || c.bri < 0.06f)
        return ColourClass::grey;

    // Red straddles the point where hue wraps from 1 to 0, hence the two-sided test. A pale red
    // such as hue 0.01 with saturation 0.3 fails the saturation test, misses the warm band too and
    // ends up as other.
    if (c.sat > 0.45f && (c.hue > 0.94f || c.hue < 0.035f))
        return ColourClass::red;

    if (c.hue >= 0.035f && c.hue < 0.19f)
        return ColourClass::warm;

    return ColourClass::other;
}

std::optional<Hsb> retint (ColourClass kind, const Hsb& c, int theme) noexcept
{
    // Id 3 has no case of its own and shares the default with unknown ids.
    switch (theme)
    {
        case 1:  return phosphor (kind, c);
        case 2:  return alu (kind, c);
        case 4:  return prestige (kind, c);
        default: return ember (kind, c);
    }
}

juce::Colour themeMap (juce::Colour c, int theme) noexcept
{
    // Leaving before the conversion keeps the base colour exact, free of rounding through floats.
    if (theme == 0)
        return c;

    const auto hsb = hsbOf (c);
    const auto mapped = retint (classify (hsb), hsb, theme);

    if (! mapped.has_value())
        return c;

    // The framework's conversion takes the hue modulo 1 and limits saturation and brightness.
    return juce::Colour (mapped->hue, mapped->sat, mapped->bri, c.getAlpha());
}

} // namespace merok::ui
