#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace merok::ui
{

/** Re-tints a colour of the base look (theme 0) into a theme: each colour is sorted into a
    class (grey, strong red, warm, other) and rebuilt by that theme's rules; alpha is kept.
    Theme 0 returns the colour unchanged; ids other than 1, 2 and 4 take the Ember rules.
    Pure arithmetic: no allocation, callable while painting. */
juce::Colour themeMap (juce::Colour c, int theme) noexcept;

//==============================================================================
// The steps of themeMap, in single precision as the rules are written.

/** Hue in turns (0..1), saturation and brightness (0..1). */
struct Hsb
{
    float hue = 0.0f;
    float sat = 0.0f;
    float bri = 0.0f;
};

enum class ColourClass { grey, red, warm, other };

Hsb hsbOf (juce::Colour c) noexcept;

ColourClass classify (const Hsb& c) noexcept;

/** The theme's triple for a colour of that class; none when the colour stays as it is
    (true reds in Alu). */
std::optional<Hsb> retint (ColourClass kind, const Hsb& c, int theme) noexcept;

} // namespace merok::ui
