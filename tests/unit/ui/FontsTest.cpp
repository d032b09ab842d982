/*
 * Checks the font set from its embedded files up to the glyphs it draws. A shared set sits in a
 * slot that is filled on first use and emptied when the last Ref goes, together with the brushed
 * tile, so tests that use the faces hold a Ref throughout. The table of faces drives both the
 * loading check and the glyph check, and the last test looks at which face supplied each glyph of
 * a mixed string.
 */
#include "ui/FallbackTypeface.h"
#include "ui/Fonts.h"
#include "ui/SurfacePainters.h"
#include "RenderedPixels.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace ui = merok::ui;
using ardix::test::ScopedTheme;

namespace
{
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    struct FaceCase
    {
        const char* name;
        const char* family;
        const char* style;
        // A pointer to member lets one loop reach each face through whichever set is alive at that
        // moment; a plain Typeface pointer in a static table would be taken before the set exists.
        juce::Typeface::Ptr ui::Fonts::* member;
    };

    const FaceCase faces[] = {
        { "Cinzel Medium",    "Cinzel", "Medium",    &ui::Fonts::cinzel },
        { "Doto Bold",        "Doto",   "Bold",      &ui::Fonts::doto },
        { "Nunito ExtraBold", "Nunito", "ExtraBold", &ui::Fonts::nunitoXBold },
        { "Nunito SemiBold",  "Nunito", "SemiBold",  &ui::Fonts::nunitoSemi },
        { "Inter SemiBold",   "Inter",  "SemiBold",  &ui::Fonts::interSemi },
        { "Inter Medium",     "Inter",  "Medium",    &ui::Fonts::interMedium },
    };
}

TEST (Fonts, sizeLiftRaisesSmallHeightsByUpTo3AndLeaves19AndAboveAlone)
{
    const ScopedTheme soft (0);
    // The pairs fit a lift of 0.42 x (19 - h), held between 0 and 3. Height 12 gains 0.42 x 7 =
    // 2.94, height 5 would gain 5.88 and stops at 3, and 19 or more gains nothing.
    const std::pair<float, float> cases[] = {
        { 12.0f, 14.94f }, { 12.5f, 15.23f }, { 13.0f, 15.52f }, { 13.5f, 15.81f }, { 14.0f, 16.1f },
        { 15.0f, 16.68f }, { 17.0f, 17.84f }, { 19.0f, 19.0f }, { 32.0f, 32.0f }, { 5.0f, 8.0f },
    };

    for (auto [nominal, drawn] : cases)
    {
        EXPECT_NEAR (ui::liftedHeight (nominal), drawn, 0.005f) << nominal;
        // The compile-time lift of the sizes fixed in code is the same lift, rounded once.
        EXPECT_EQ (ui::softLiftedHeight (nominal), drawn) << nominal;
    }
}

TEST (Fonts, sixFacesAreEmbeddedUnderTheirResourceNamesAndLoad)
{
    const char* const resources[] = { "CinzelMedium_ttf", "DotoBold_ttf", "NunitoXBold_ttf",
                                      "NunitoSemi_ttf", "InterSemi_ttf", "InterMedium_ttf" };
    for (auto name : resources)
    {
        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (name, size), nullptr) << name;
        EXPECT_GT (size, 10000) << name;
        EXPECT_TRUE (juce::String (BinaryData::getNamedResourceOriginalFilename (name)).endsWith (".ttf")) << name;
    }

    // Holding a Ref keeps the set alive for the whole loop, since releasing the last one empties
    // the slot.
    const ui::Fonts::Ref keep;
    auto& fonts = ui::Fonts::get();

    for (auto& face : faces)
    {
        // ASSERT ends the test here on a null face, because the next two checks dereference it.
        ASSERT_NE (fonts.*face.member, nullptr) << face.name;
        EXPECT_TRUE ((fonts.*face.member)->getName().startsWith (face.family)) << face.name;
        EXPECT_EQ ((fonts.*face.member)->getStyle(), face.style) << face.name;
    }
}

TEST (Fonts, aFaceThatCannotBeCreatedFallsBackToTheNamedFamilyInBold)
{
    // The height must come back as given: the lift tabled above would have turned 14 into 16.1.
    const auto font = ui::Fonts::make (nullptr, 14.0f, "Georgia");
    EXPECT_EQ (font.getTypefaceName(), "Georgia");
    EXPECT_EQ (font.getTypefaceStyle(), "Bold");
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (ui::Fonts::make (nullptr, 14.0f, nullptr).getHeight(), 14.0f) << "no family name: the framework's default";
}

TEST (Fonts, areCreatedAgainAfterTheLastRefIsReleased)
{
    const ScopedTheme soft (0);
    {
        const ui::Fonts::Ref first, second;
        EXPECT_EQ (ui::Fonts::users(), 2);
        // The fonts and the tile are both made while the Refs live, so the null checks after the
        // block show a release and not merely that nothing was ever created.
        ui::Fonts::get();
        ui::brushedTile();
    }

    EXPECT_EQ (ui::Fonts::users(), 0);
    EXPECT_EQ (ui::Fonts::slot(), nullptr);
    EXPECT_TRUE (ui::brushedTileSlot().isNull()) << "the tile goes with the fonts";

    // A font may be asked for before any Ref exists: the set comes back whole.
    EXPECT_EQ (ui::displayFont (20.0f).getTypefacePtr()->getStyle(), "ExtraBold");
    ASSERT_NE (ui::Fonts::slot(), nullptr);
    EXPECT_NE (ui::Fonts::slot()->doto, nullptr);
    // No Ref exists at this point, so no release is due that would empty the slot. The test does
    // it by hand to leave no set behind.
    ui::Fonts::slot().reset();
}

// Every face draws every character of the suite's own texts; the ones a face lacks come from
// the symbol face at the face's size, never as an empty box or a hole.
TEST (Fonts, everyFaceDrawsEveryCharacterOfTheSuiteTexts)
{
    const ui::Fonts::Ref keep;
    const auto texts = utf8 ("─▶♭♯éèàçœ«»…ÉÈÀÇŒ·—±ŁčŐŠ");

    for (auto& face : faces)
    {
        auto& typeface = *(ui::Fonts::get().*face.member);

        for (auto c : texts)
        {
            // Characters are laid out one at a time, which gives one glyph and two offsets: its
            // start and its end. offsets[1] is therefore the advance, measured for a font of
            // height 1, as is the outline.
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
            ASSERT_EQ (glyphs.size(), 1);

            juce::Path outline;
            EXPECT_TRUE (typeface.getOutlineForGlyph (glyphs[0], outline)) << face.name << " U+" << juce::String::toHexString ((int) c);
            EXPECT_FALSE (outline.isEmpty()) << face.name << " U+" << juce::String::toHexString ((int) c);
            EXPECT_GT (offsets[1], 0.05f) << face.name << " advance of U+" << juce::String::toHexString ((int) c);
            // A glyph taller than the font's whole height would be a mis-scaled fallback.
            EXPECT_LT (outline.getBounds().getHeight(), 1.0f) << face.name << " U+" << juce::String::toHexString ((int) c);
        }
    }
}

TEST (Fonts, lettersComeFromTheFaceOrItsOwnFamilyAndSymbolsFromTheSymbolFace)
{
    const ui::Fonts::Ref keep;
    auto& nunito = *ui::Fonts::get().nunitoXBold;
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    nunito.getGlyphPositions (utf8 ("E♭ Łm"), glyphs, offsets);

    // The indices expected from faceOfGlyph. The string mixes all three sources, so the flat sign
    // and the Ł each force a change of face and a change back.
    constexpr int face = 0, sameFamilyExt = 1, symbols = 2;
    ASSERT_EQ (glyphs.size(), 5);
    EXPECT_EQ (ui::FallbackTypeface::faceOfGlyph (glyphs[0]), face);
    EXPECT_EQ (ui::FallbackTypeface::faceOfGlyph (glyphs[1]), symbols);
    EXPECT_EQ (ui::FallbackTypeface::faceOfGlyph (glyphs[2]), face);
    EXPECT_EQ (ui::FallbackTypeface::faceOfGlyph (glyphs[3]), sameFamilyExt);
    EXPECT_EQ (ui::FallbackTypeface::faceOfGlyph (glyphs[4]), face);

    // An offset that restarted from zero at a change of face would break this strict increase.
    for (int i = 1; i < offsets.size(); ++i)
        EXPECT_GT (offsets[i], offsets[i - 1]) << "positions advance through every face";
    // The last offset is the end of the whole string, so measuring and laying out must agree even
    // across faces.
    EXPECT_NEAR (nunito.getStringWidth (utf8 ("E♭ Łm")), offsets.getLast(), 1.0e-5f);

    // The family's own Ł is an L with a stroke: as wide as its L, give or take the stroke.
    EXPECT_NEAR (nunito.getStringWidth (utf8 ("Ł")), nunito.getStringWidth ("L"), 0.05f);
}

