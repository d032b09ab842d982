#pragma once

#include <juce_core/juce_core.h>

namespace merok::ui
{

inline constexpr int numThemes = 5;

/** The themes' names and subtitles as the theme menu shows them: English then French for
    each theme, in id order (UTF-8). */
extern const char* const themeNames[2 * numThemes];
extern const char* const themeSubtitles[2 * numThemes];

/** The theme's name or subtitle in the language; empty for an id outside 0..4. */
juce::String themeName (int theme, bool french);
juce::String themeSubtitle (int theme, bool french);

} // namespace merok::ui
