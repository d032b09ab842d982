#pragma once

#include "settings/ThemeState.h"

#include <juce_core/juce_core.h>

namespace merok::ui
{

/** The theme painting follows: the current id (read from the settings on first use), or 0
    while soft theming is off. [message thread] */
inline int paintedTheme()
{
    return softTheme() ? juce::jlimit (0, 4, loadedThemeId()) : 0;
}

} // namespace merok::ui
