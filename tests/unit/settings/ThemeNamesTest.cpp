/*
 * Compares each theme's name and subtitle, in English and French, with a table, and checks that an
 * id past the last theme gives an empty name.
 */
#include "settings/ThemeNames.h"

#include <gtest/gtest.h>

namespace ui = merok::ui;

TEST (ThemeNames, namesAndSubtitlesInBothLanguages)
{
    struct Case { int theme; const char* en; const char* fr; const char* subEn; const char* subFr; };
    // The accented literals are split because a hex escape takes every hex digit that follows:
    // without the gap, the c of "cran" and the a of "ade" would be read into it.
    const Case cases[] {
        { 0, "Ardix (base)", "Ardix (de base)", "steel and amber", "acier et ambre" },
        { 1, "Phosphor", "Phosphore", "black screen, green", "\xc3\xa9" "cran noir, vert" },
        { 2, "Alu", "Alu", "silver faceplate, red", "fa\xc3\xa7" "ade argent, rouge" },
        { 3, "Ember", "Braise", "warm black, orange", "noir chaud, orange" },
        { 4, "Prestige", "Prestige", "gold and silver", "or et argent" },
    };

    const auto utf8 = [] (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ui::themeName (c.theme, false), utf8 (c.en));
        EXPECT_EQ (ui::themeName (c.theme, true), utf8 (c.fr));
        EXPECT_EQ (ui::themeSubtitle (c.theme, false), utf8 (c.subEn));
        EXPECT_EQ (ui::themeSubtitle (c.theme, true), utf8 (c.subFr));
    }

    // The UTF-8 text has 17 bytes, so a count of 16 shows that it was decoded and not taken byte
    // by byte.
    EXPECT_EQ (ui::themeSubtitle (1, true).length(), 16) << "é is one character";
    EXPECT_TRUE (ui::themeName (5, false).isEmpty());
}
