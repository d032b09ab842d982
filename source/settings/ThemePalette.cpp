/*
 * Rewrites the shared vx:: colour roles when the theme changes, and maps single fixed colours on
 * request. Both paths take the theme id from loadedThemeId and fall back to theme 0 while soft
 * theming is off. A switch stores the id, rebuilds the roles and then raises the version.
 */
#include "ThemePalette.h"
#include "ThemeMap.h"

namespace merok::ui
{

namespace
{
    /** The accent and plate roles that a theme sets by hand after the mapping. */
    void setFixedRoles (int theme)
    {
        // Themes 1 to 4 replace the mapped accent and plate colours. Only theme 4 also sets vuRed
        // here.
        switch (theme)
        {
            case 1:
                vx::accent = juce::Colour (0xFF3DFF88);  vx::accentDark = juce::Colour (0xFF0F4A26);
                vx::plateHi = juce::Colour (0xFF10221A); vx::plateLo = juce::Colour (0xFF07110B);
                vx::plateInk = juce::Colour (0xFFB9FFCF);
                break;

            case 2:
                // The Alu faceplate keeps the base plate colours while the rest is inverted.
                vx::accent = juce::Colour (0xFFE0362B);  vx::accentDark = juce::Colour (0xFFF2C9C4);
                vx::plateHi = juce::Colour (vx::base::plateHi); vx::plateLo = juce::Colour (vx::base::plateLo);
                vx::plateInk = juce::Colour (vx::base::plateInk);
                break;

            case 3:
                vx::accent = juce::Colour (0xFFFF7A2E);  vx::accentDark = juce::Colour (0xFF5A2A12);
                vx::plateHi = juce::Colour (0xFF241811); vx::plateLo = juce::Colour (0xFF130D0A);
                vx::plateInk = juce::Colour (0xFFFFE7D6);
                break;

            case 4:
                vx::accent = juce::Colour (0xFFE4B85C);  vx::accentDark = juce::Colour (0xFF4A3816);
                vx::plateHi = juce::Colour (0xFFEEF0F3); vx::plateLo = juce::Colour (0xFFAEB1B8);
                vx::plateInk = juce::Colour (0xFF131417); vx::vuRed = juce::Colour (0xFFB8862E);
                break;

            // Theme 0 keeps what the mapping gave, which is the base colours unchanged.
            default:
                break;
        }
    }
}

juce::Colour themed (juce::uint32 argb)
{
    const int id = loadedThemeId();
    return themeMap (juce::Colour (argb), softTheme() ? id : 0);
}

void applyThemePalette()
{
    const int id = loadedThemeId();
    const int theme = softTheme() ? id : 0;

    // The reference member makes an assignment to current write straight into the vx:: variable.
    struct Role { juce::Colour& current; juce::uint32 base; };

    const Role themedRoles[] {
        { vx::panel, vx::base::panel },       { vx::card, vx::base::card },
        { vx::line2, vx::base::line2 },       { vx::well, vx::base::well },
        { vx::accent, vx::base::accent },     { vx::accentDark, vx::base::accentDark },
        { vx::text, vx::base::text },         { vx::text2, vx::base::text2 },
        { vx::muted, vx::base::muted },       { vx::rec, vx::base::rec },
        { vx::warm, vx::base::warm },         { vx::ink, vx::base::ink },
        { vx::plateHi, vx::base::plateHi },   { vx::plateLo, vx::base::plateLo },
        { vx::plateInk, vx::base::plateInk }, { vx::vuRed, vx::base::vuRed },
    };

    // Starting from the base values rather than the current ones keeps repeated switches from
    // piling up. It also clears the fixed values of the previous theme, such as the vuRed of theme
    // 4.
    for (const auto& role : themedRoles)
        role.current = themeMap (juce::Colour (role.base), theme);

    // Must come after the loop, which would otherwise overwrite the fixed roles.
    setFixedRoles (theme);
}

void switchTheme (int theme)
{
    // The id is stored first because applyThemePalette reads it back, and a negative id would be
    // replaced by the saved one. The version goes up last, so whoever sees the new number finds
    // the new palette in place.
    themeId() = theme;
    applyThemePalette();
    ++themeVersion();
}

} // namespace merok::ui
