/*
 * Capitalises text and draws or measures a single line of letter-spaced text. The drawing and
 * measuring functions share one layout helper, so a width measured beforehand matches what is
 * drawn in the same font with the same spacing. The layout starts at the origin and is moved into
 * place only once its width is known.
 */
#include "TextHelpers.h"

namespace merok::ui
{

juce::String upper (const juce::String& text)
{
    // The C library's upper-casing depends on the locale; these capitals must not.
    static const char* const pairs[][2] = {
        { u8"é", u8"É" }, { u8"è", u8"È" }, { u8"ê", u8"Ê" }, { u8"ë", u8"Ë" }, { u8"à", u8"À" },
        { u8"â", u8"Â" }, { u8"ä", u8"Ä" }, { u8"î", u8"Î" }, { u8"ï", u8"Ï" }, { u8"ô", u8"Ô" },
        { u8"ö", u8"Ö" }, { u8"ù", u8"Ù" }, { u8"û", u8"Û" }, { u8"ü", u8"Ü" }, { u8"ç", u8"Ç" },
        { u8"œ", u8"Œ" }, { u8"ÿ", u8"Ÿ" },
    };

    // This pass handles the plain letters. An accented letter it has already capitalised no longer
    // matches its pair below, so the replacements cannot alter it twice.
    auto result = text.toUpperCase();

    for (auto& pair : pairs)
        result = result.replace (juce::CharPointer_UTF8 (pair[0]), juce::CharPointer_UTF8 (pair[1]));

    return result;
}

namespace
{
    /** The text as one unbroken line from (0, 0), glyph i moved right by i * spacing; returns
        the width of all its glyphs, whitespace included. */
    float layOutSpaced (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text, float spacing)
    {
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);

        // Each glyph moves once by its whole offset: with spacing 2, glyphs 1, 2 and 3 move by 2,
        // 4 and 6. Glyph 0 stays, and no gap follows the last.
        for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
            glyphs.moveRangeOfGlyphs (i, 1, (float) i * spacing, 0.0f);

        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }
}

void drawSpaced (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification, float spacing)
{
    if (text.isEmpty())
        return;

    const auto font = g.getCurrentFont();
    juce::GlyphArrangement glyphs;
    const auto width = layOutSpaced (glyphs, font, text, spacing);

    auto x = area.getX();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - width / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - width;

    // With centre 20, ascent 12 and descent 4 the baseline is 24, so the box runs from 12 to 28.
    const auto baseline = area.getCentreY() + (font.getAscent() - font.getDescent()) / 2.0f;
    glyphs.moveRangeOfGlyphs (0, -1, x, baseline);
    glyphs.draw (g);
}

float spacedWidth (const juce::Font& font, const juce::String& text, float spacing)
{
    if (text.isEmpty())
        return 0.0f;

    juce::GlyphArrangement glyphs;
    return layOutSpaced (glyphs, font, text, spacing);
}

} // namespace merok::ui
