/*
 * Checks the colours that each theme puts on screen, against tables of final values. The vx::
 * roles are global variables that applyThemePalette rewrites, while fixed colours go through
 * themed() at each use. Both depend on two process-wide values, the soft-theming switch and the
 * theme id, where -1 means that the id is still to be read from the settings. The palette follows
 * a change of these only after applyThemePalette, so the fixture sets them first, then applies,
 * and puts the base state back after each test.
 */
#include "settings/Settings.h"
#include "settings/ThemePalette.h"
#include "UserEnvironment.h"

#include <gtest/gtest.h>

#include <array>

namespace ui = merok::ui;
namespace vx = merok::ui::vx;

namespace
{
    std::string hex (juce::Colour c) { return c.toDisplayString (true).toStdString(); }

    /** A fresh user and the process-wide theme state as a host process starts; put back after. */
    class ThemePalette : public ::testing::Test
    {
    protected:
        ThemePalette() { reset(); }
        ~ThemePalette() override { reset(); }

        // Soft theming is off when the palette is applied, which brings the roles back to their
        // base values. The id becomes -1 last, so that the next test starts with the settings
        // unread.
        static void reset()
        {
            ui::softTheme() = false;
            ui::themeId() = 0;
            ui::applyThemePalette();
            ui::themeId() = -1;
        }

        // Gives the id directly, so the settings file plays no part in what is shown.
        static void showTheme (int theme)
        {
            ui::softTheme() = true;
            ui::themeId() = theme;
            ui::applyThemePalette();
        }

        const ardix::test::ScopedUserEnvironment user;
    };

    struct Row
    {
        const char* role;
        // A pointer and not a copy, because the table is built once while the role changes with
        // each applied theme.
        juce::Colour* current;                  // the vx:: role; null for a fixed col:: colour
        juce::uint32 base;
        std::array<juce::uint32, 5> expected;   // themes 0..4
    };

    // The themes stand in the order of their ids: base, Phosphor, Alu, Ember, Prestige. A cell is
    // the finished colour, so a change to a mapping rule or to a base colour needs new cells here.
    // Some roles stay as they are in single themes: "rec" is 0xFFFF4B3E in both the base and the
    // Alu column.
    const Row paletteTable[] {
        { "panel",      &vx::panel,      vx::base::panel,      { 0xFF1A1B1E, 0xFF08130C, 0xFFD0D4D9, 0xFF1A1310, 0xFF161618 } },
        { "card",       &vx::card,       vx::base::card,       { 0xFF3A3B40, 0xFF122819, 0xFFB5B8BC, 0xFF362922, 0xFF2E2F33 } },
        { "line2",      &vx::line2,      vx::base::line2,      { 0xFF4A4B51, 0xFF173220, 0xFFA7AAAE, 0xFF45332B, 0xFF3A3C41 } },
        { "well",       &vx::well,       vx::base::well,       { 0xFF0B0C0E, 0xFF040906, 0xFFDDE1E6, 0xFF0C0907, 0xFF0A0A0B } },
        { "accent",     &vx::accent,     vx::base::accent,     { 0xFFFFC75A, 0xFF3DFF88, 0xFFE0362B, 0xFFFF7A2E, 0xFFE4B85C } },
        { "accentDark", &vx::accentDark, vx::base::accentDark, { 0xFF5A4A26, 0xFF0F4A26, 0xFFF2C9C4, 0xFF5A2A12, 0xFF4A3816 } },
        { "text",       &vx::text,       vx::base::text,       { 0xFFF4F1EA, 0xFFABF4C4, 0xFF242425, 0xFFF4E0D2, 0xFFEFF4FB } },
        { "text2",      &vx::text2,      vx::base::text2,      { 0xFFD6D2C8, 0xFF96D6AC, 0xFF3C3D3E, 0xFFD6C5B8, 0xFFD1D6DC } },
        { "muted",      &vx::muted,      vx::base::muted,      { 0xFFA5A299, 0xFF74A584, 0xFF646568, 0xFFA5988E, 0xFFA1A5AA } },
        { "rec",        &vx::rec,        vx::base::rec,        { 0xFFFF4B3E, 0xFF5BFF9D, 0xFFFF4B3E, 0xFFFF8333, 0xFFEBA134 } },
        { "warm",       &vx::warm,       vx::base::warm,       { 0xFFFFB07A, 0xFF73FFAB, 0xFFDB423D, 0xFFFF8638, 0xFFFFD46B } },
        { "ink",        &vx::ink,        vx::base::ink,        { 0xFF17181A, 0xFF07100A, 0xFFD4D7DC, 0xFF16100E, 0xFF131315 } },
        { "plateHi",    &vx::plateHi,    vx::base::plateHi,    { 0xFFDEDCD6, 0xFF10221A, 0xFFDEDCD6, 0xFF241811, 0xFFEEF0F3 } },
        { "plateLo",    &vx::plateLo,    vx::base::plateLo,    { 0xFFB4B2AC, 0xFF07110B, 0xFFB4B2AC, 0xFF130D0A, 0xFFAEB1B8 } },
        { "plateInk",   &vx::plateInk,   vx::base::plateInk,   { 0xFF17181A, 0xFFB9FFCF, 0xFF17181A, 0xFFFFE7D6, 0xFF131417 } },
        { "vuRed",      &vx::vuRed,      vx::base::vuRed,      { 0xFFC8352B, 0xFF43C878, 0xFFC8352B, 0xFFC86628, 0xFFB8862E } },
    };

    // Roles that keep their base value in every theme.
    const Row keptRoles[] {
        { "bg",        &vx::bg,        vx::base::bg,        {} },
        { "cardSel",   &vx::cardSel,   vx::base::cardSel,   {} },
        { "line",      &vx::line,      vx::base::line,      {} },
        { "knob",      &vx::knob,      vx::base::knob,      {} },
        { "plate",     &vx::plate,     vx::base::plate,     {} },
        { "plateInk2", &vx::plateInk2, vx::base::plateInk2, {} },
        { "groove",    &vx::groove,    vx::base::groove,    {} },
        { "vuFace",    &vx::vuFace,    vx::base::vuFace,    {} },
    };

    // These colours have no variable to look at, so `current` is null and the tests pass `base`
    // through themed(). The two line colours are nearly transparent, and their alphas 0x14 and
    // 0x2A have to come out the same in all five themes.
    const Row fixedColourTable[] {
        { "bg",    nullptr, ui::col::bg,    { 0xFF000000, 0xFF000000, 0xFFE9ECF2, 0xFF000000, 0xFF000000 } },
        { "ink",   nullptr, ui::col::ink,   { 0xFF030305, 0xFF010302, 0xFFE5E8EE, 0xFF040303, 0xFF040404 } },
        { "text",  nullptr, ui::col::text,  { 0xFFF2F1EE, 0xFFA9F2C2, 0xFF252627, 0xFFF2DED0, 0xFFEDF2F9 } },
        { "text2", nullptr, ui::col::text2, { 0xFFC9C8D0, 0xFF92D0A7, 0xFF414244, 0xFFD0BFB3, 0xFFCCD0D6 } },
        { "muted", nullptr, ui::col::muted, { 0xFF8A8994, 0xFF689477, 0xFF717376, 0xFF94887F, 0xFF919498 } },
        { "blue",  nullptr, ui::col::blue,  { 0xFF4AA8FF, 0xFF9BFFB0, 0xFF175D9E, 0xFFC7FF77, 0xFF77BEFF } },
        { "ice",   nullptr, ui::col::ice,   { 0xFFBFE3FF, 0xFFDCFFE3, 0xFF6E899E, 0xFFECFFCF, 0xFFCFEAFF } },
        { "red",   nullptr, ui::col::red,   { 0xFFFF3B30, 0xFF4FFF95, 0xFFFF3B30, 0xFFFF8130, 0xFFEBA134 } },
        { "ember", nullptr, ui::col::ember, { 0xFFFF7A3C, 0xFF59FF9C, 0xFFDB3934, 0xFFFF8638, 0xFFFFCF59 } },
        { "line",  nullptr, ui::col::line,  { 0x14FFFFFF, 0x14B2FFCD, 0x141B1B1C, 0x14FFEADB, 0x14F2F7FF } },
        { "line2", nullptr, ui::col::line2, { 0x2AFFFFFF, 0x2AB2FFCD, 0x2A1B1B1C, 0x2AFFEADB, 0x2AF2F7FF } },
        { "panel", nullptr, ui::col::panel, { 0xFF0D0D13, 0xFF0B0D0C, 0xFFC7C7E4, 0xFF10130E, 0xFF0E0E13 } },
    };
}

TEST_F (ThemePalette, paletteOfEveryThemeMatchesTheTableCellByCell)
{
    // The themes follow each other without a reset, so each palette has to be worked out from the
    // base values. Mapping Alu from Phosphor's panel 0xFF08130C, for example, would miss
    // 0xFFD0D4D9.
    for (int theme = 0; theme < 5; ++theme)
    {
        showTheme (theme);

        // Colours are compared as hex text so that a failure prints readable values.
        for (const auto& row : paletteTable)
            EXPECT_EQ (hex (*row.current), hex (juce::Colour (row.expected[(size_t) theme]))) << row.role << " in theme " << theme;

        for (const auto& row : keptRoles)
            EXPECT_EQ (hex (*row.current), hex (juce::Colour (row.base))) << row.role << " in theme " << theme;
    }
}

TEST_F (ThemePalette, fixedColoursThroughThemedMatchTheTableCellByCell)
{
    for (int theme = 0; theme < 5; ++theme)
    {
        showTheme (theme);

        for (const auto& row : fixedColourTable)
            EXPECT_EQ (hex (ui::themed (row.base)), hex (juce::Colour (row.expected[(size_t) theme]))) << row.role << " in theme " << theme;
    }
}

TEST_F (ThemePalette, withSoftThemingOffEverythingStaysBaseWhateverTheSettingsSay)
{
    // A theme other than 0 is stored on purpose: the colours below must stay base although the id
    // read from the settings is 2.
    merok::Settings::set ("theme", 2);
    ASSERT_EQ (ui::themeId(), -1);

    for (const auto& row : fixedColourTable)
        EXPECT_EQ (hex (ui::themed (row.base)), hex (juce::Colour (row.base))) << row.role;

    EXPECT_EQ (ui::themeId(), 2) << "the first themed() reads the id from the settings";

    // A wrong colour is planted so that applyThemePalette has to write the base value back;
    // leaving the roles alone would not pass.
    ui::vx::panel = juce::Colours::hotpink;
    ui::applyThemePalette();

    for (const auto& row : paletteTable)
        EXPECT_EQ (hex (*row.current), hex (juce::Colour (row.base))) << row.role;
    for (const auto& row : keptRoles)
        EXPECT_EQ (hex (*row.current), hex (juce::Colour (row.base))) << row.role;
}

TEST_F (ThemePalette, firstPaletteReadsTheThemeFromTheSettings)
{
    merok::Settings::set ("theme", 3);
    ui::softTheme() = true;

    // The id is still -1 here, so the palette has to fetch it before it computes a colour.
    ui::applyThemePalette();

    EXPECT_EQ (ui::themeId(), 3);
    // The accent cell of theme 3 in the table above.
    EXPECT_EQ (hex (vx::accent), hex (juce::Colour (0xFFFF7A2E)));
}


