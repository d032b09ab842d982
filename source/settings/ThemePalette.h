#pragma once

#include "ColourRoles.h"
#include "ThemeState.h"

namespace merok::ui
{

/** A fixed colour in the current theme: themeMap (argb, softTheme() ? themeId() : 0), the id
    read from the settings first when it is still -1. Cheap enough to call while painting. */
juce::Colour themed (juce::uint32 argb);

/** Recomputes the sixteen themed vx:: roles for the current theme (theme 0 while soft theming
    is off), then gives the accent and plate roles their fixed per-theme values.
    [message thread] Once per theme change, never per paint. */
void applyThemePalette();

/** Makes `theme` the current theme: themeId(), the palette, and one more themeVersion() so that
    every open editor recolours itself. [message thread] */
void switchTheme (int theme);

} // namespace merok::ui
