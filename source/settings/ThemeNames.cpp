/*
 * Looks up theme names and subtitles in two flat bilingual tables through one shared,
 * range-checked function.
 */
#include "ThemeNames.h"

namespace merok::ui
{

const char* const themeNames[2 * numThemes] {
    "Ardix (base)", "Ardix (de base)",
    "Phosphor",     "Phosphore",
    "Alu",          "Alu",
    "Ember",        "Braise",
    "Prestige",     "Prestige",
};

// The literals are split after the escapes because a hex escape swallows any hex digits that
// follow, such as the c of cran.
const char* const themeSubtitles[2 * numThemes] {
    "steel and amber",       "acier et ambre",
    "black screen, green",   "\xc3\xa9" "cran noir, vert",
    "silver faceplate, red", "fa\xc3\xa7" "ade argent, rouge",
    "warm black, orange",    "noir chaud, orange",
    "gold and silver",       "or et argent",
};

namespace
{
    juce::String entry (const char* const (&table)[2 * numThemes], int theme, bool french)
    {
        if (theme < 0 || theme >= numThemes)
            return {};

        // Each theme takes two slots: theme 3 in French reads index 2 * 3 + 1 = 7, Braise.
        return juce::String (juce::CharPointer_UTF8 (table[2 * theme + (french ? 1 : 0)]));
    }
}

juce::String themeName (int theme, bool french)     { return entry (themeNames, theme, french); }
juce::String themeSubtitle (int theme, bool french) { return entry (themeSubtitles, theme, french); }

} // namespace merok::ui
