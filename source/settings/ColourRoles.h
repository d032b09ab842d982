#pragma once

#include <juce_graphics/juce_graphics.h>

namespace merok::ui
{

/** The fixed colours of the plain look (ARGB). applyThemePalette() never touches them; drawing
    code passes them through themed() when it wants them in the current theme. */
namespace col
{
    inline constexpr juce::uint32 bg    = 0xFF000000;
    inline constexpr juce::uint32 ink   = 0xFF030305;
    inline constexpr juce::uint32 text  = 0xFFF2F1EE;
    inline constexpr juce::uint32 text2 = 0xFFC9C8D0;
    inline constexpr juce::uint32 muted = 0xFF8A8994;
    inline constexpr juce::uint32 blue  = 0xFF4AA8FF;
    inline constexpr juce::uint32 ice   = 0xFFBFE3FF;
    inline constexpr juce::uint32 red   = 0xFFFF3B30;
    inline constexpr juce::uint32 ember = 0xFFFF7A3C;
    inline constexpr juce::uint32 line  = 0x14FFFFFF;
    inline constexpr juce::uint32 line2 = 0x2AFFFFFF;
    inline constexpr juce::uint32 panel = 0xFF0D0D13;
}

namespace vx
{
    /** The panel look of theme 0 (ARGB); every other theme is computed from these. */
    namespace base
    {
        inline constexpr juce::uint32 bg         = 0xFF1F2023;
        inline constexpr juce::uint32 panel      = 0xFF1A1B1E;
        inline constexpr juce::uint32 card       = 0xFF3A3B40;
        inline constexpr juce::uint32 cardSel    = 0xFF55565C;
        inline constexpr juce::uint32 line       = 0xFF0C0C0E;
        inline constexpr juce::uint32 line2      = 0xFF4A4B51;
        inline constexpr juce::uint32 well       = 0xFF0B0C0E;
        inline constexpr juce::uint32 knob       = 0xFF1F1F21;
        inline constexpr juce::uint32 accent     = 0xFFFFC75A;
        inline constexpr juce::uint32 accentDark = 0xFF5A4A26;
        inline constexpr juce::uint32 text       = 0xFFF4F1EA;
        inline constexpr juce::uint32 text2      = 0xFFD6D2C8;
        inline constexpr juce::uint32 muted      = 0xFFA5A299;
        inline constexpr juce::uint32 rec        = 0xFFFF4B3E;
        inline constexpr juce::uint32 warm       = 0xFFFFB07A;
        inline constexpr juce::uint32 ink        = 0xFF17181A;
        inline constexpr juce::uint32 plate      = 0xFFCFCDC7;
        inline constexpr juce::uint32 plateHi    = 0xFFDEDCD6;
        inline constexpr juce::uint32 plateLo    = 0xFFB4B2AC;
        inline constexpr juce::uint32 plateInk   = 0xFF17181A;
        inline constexpr juce::uint32 plateInk2  = 0xFF3C3C3E;
        inline constexpr juce::uint32 groove     = 0xFF9D9B95;
        inline constexpr juce::uint32 vuFace     = 0xFFF1E6CA;
        inline constexpr juce::uint32 vuRed      = 0xFFC8352B;
    }

    /** The current panel look, read directly while painting. [message thread]
        applyThemePalette() recomputes the sixteen themed roles; bg, cardSel, line, knob,
        plate, plateInk2, groove and vuFace keep their base values in every theme. */
    inline juce::Colour bg         { base::bg };
    inline juce::Colour panel      { base::panel };
    inline juce::Colour card       { base::card };
    inline juce::Colour cardSel    { base::cardSel };
    inline juce::Colour line       { base::line };
    inline juce::Colour line2      { base::line2 };
    inline juce::Colour well       { base::well };
    inline juce::Colour knob       { base::knob };
    inline juce::Colour accent     { base::accent };
    inline juce::Colour accentDark { base::accentDark };
    inline juce::Colour text       { base::text };
    inline juce::Colour text2      { base::text2 };
    inline juce::Colour muted      { base::muted };
    inline juce::Colour rec        { base::rec };
    inline juce::Colour warm       { base::warm };
    inline juce::Colour ink        { base::ink };
    inline juce::Colour plate      { base::plate };
    inline juce::Colour plateHi    { base::plateHi };
    inline juce::Colour plateLo    { base::plateLo };
    inline juce::Colour plateInk   { base::plateInk };
    inline juce::Colour plateInk2  { base::plateInk2 };
    inline juce::Colour groove     { base::groove };
    inline juce::Colour vuFace     { base::vuFace };
    inline juce::Colour vuRed      { base::vuRed };
}

} // namespace merok::ui
