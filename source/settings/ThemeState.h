#pragma once

namespace merok::ui
{

// Process-wide theme state, shared by every instance in the host.
// [message thread] only: plain values, a theme change is applied between paints.

/** The current theme id; -1 until it is read from the settings. */
int& themeId();

/** Goes up by one each time the palette is re-applied after a theme change; editors compare
    it with the value they last saw. */
int& themeVersion();

/** While false every mapping uses theme 0, whatever themeId() holds. The key editor switches
    it on, so in this plug-in theming is always on. */
bool& softTheme();

/** themeId(), read from the settings first when it is still -1. */
int loadedThemeId();

} // namespace merok::ui
