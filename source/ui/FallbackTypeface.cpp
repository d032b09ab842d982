/*
 * Joins several typefaces into one by packing the face index into the upper bits of each glyph
 * number. Layout splits the text into runs per face, asks that face for positions and scales them
 * to the primary's em. Drawing later unpacks the number to find the face again, so both sides must
 * agree on faceShift.
 */
#include "FallbackTypeface.h"

namespace merok::ui
{

FallbackTypeface::FallbackTypeface (Face primary, std::vector<Face> fallbacks)
    : juce::Typeface (primary.typeface->getName(), primary.typeface->getStyle())
{
    // The primary has to go in first, since index 0 stands for it in the metrics, the scales and
    // the glyph numbers.
    faces.push_back (std::move (primary));

    for (auto& fallback : fallbacks)
        faces.push_back (std::move (fallback));

    const auto em = faces.front().info.emInHeights();

    for (auto& face : faces)
    {
        jassert (face.typeface != nullptr && face.info.isValid());
        // Faces are normalised to equal height, not equal em. With 0.8 em for the primary and 1.0
        // for a fallback, the fallback is scaled by 0.8.
        scales.push_back (face.info.emInHeights() > 0.0f ? em / face.info.emInHeights() : 1.0f);
    }
}

float FallbackTypeface::getAscent() const               { return faces.front().typeface->getAscent(); }
float FallbackTypeface::getDescent() const              { return faces.front().typeface->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return faces.front().typeface->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const                 { return faces.front().typeface->isHinted(); }

size_t FallbackTypeface::faceFor (juce::juce_wchar c) const noexcept
{
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i].info.covers (c))
            return i;

    // With no match the last face takes the character, so the result is a usable index.
    return faces.size() - 1;
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    // The last offset is the end of the text. Empty text still has the leading 0, so its width is
    // 0.
    return offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // Offsets hold one entry more than glyphs: the start, then the end of each glyph.
    xOffsets.add (0.0f);
    float x = 0.0f;

    // Runs of characters that one face draws, so each face keeps its kerning inside a run.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto face = faceFor (*p);
        auto runEnd = p;

        while (! runEnd.isEmpty() && faceFor (*runEnd) == face)
            ++runEnd;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        faces[face].typeface->getGlyphPositions (juce::String (p, runEnd), runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            // Glyph 5 of face 1 becomes 16777216 + 5 = 16777221, while glyphs of the primary keep
            // their own numbers.
            glyphs.add (runGlyphs[i] | ((int) face << faceShift));
            // Entry i + 1 is where glyph i ends within the run; x moves it to its place in the
            // whole text.
            xOffsets.add (x + runOffsets[i + 1] * scales[face]);
        }

        x += runOffsets.getLast() * scales[face];
        p = runEnd;
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    const auto face = (size_t) faceOfGlyph (glyphNumber);

    // A negative glyph number turns into a huge index here and is refused as well. The mask strips
    // the face bits before the face sees the number.
    if (face >= faces.size() || ! faces[face].typeface->getOutlineForGlyph (glyphNumber & ((1 << faceShift) - 1), path))
        return false;

    if (face > 0)
        path.applyTransform (juce::AffineTransform::scale (scales[face]));

    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    // The primary's own glyphs as it renders them; the others from their scaled outlines.
    if (faceOfGlyph (glyphNumber) == 0)
        return faces.front().typeface->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    return juce::Typeface::getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}

} // namespace merok::ui
