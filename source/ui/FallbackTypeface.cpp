#include "FallbackTypeface.h"

namespace merok::ui
{

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryFace, FontFileInfo info,
                                    juce::Typeface::Ptr fallbackFace, const FontFileInfo& fallbackInfo)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      primary (std::move (primaryFace)),
      fallback (std::move (fallbackFace)),
      primaryInfo (std::move (info)),
      fallbackScale (fallbackInfo.emInHeights() > 0.0f ? primaryInfo.emInHeights() / fallbackInfo.emInHeights() : 1.0f)
{
    jassert (primary != nullptr && fallback != nullptr);
}

float FallbackTypeface::getAscent() const               { return primary->getAscent(); }
float FallbackTypeface::getDescent() const              { return primary->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return primary->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const                 { return primary->isHinted(); }

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    return offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    xOffsets.add (0.0f);
    float x = 0.0f;

    // Runs of characters that one face draws, so the primary keeps its kerning inside a run.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const bool own = primaryInfo.covers (*p);
        auto runEnd = p;

        while (! runEnd.isEmpty() && primaryInfo.covers (*runEnd) == own)
            ++runEnd;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        auto& face = own ? primary : fallback;
        face->getGlyphPositions (juce::String (p, runEnd), runGlyphs, runOffsets);

        const float scale = own ? 1.0f : fallbackScale;

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (own ? runGlyphs[i] : (runGlyphs[i] | fallbackGlyphBit));
            xOffsets.add (x + runOffsets[i + 1] * scale);
        }

        x += runOffsets.getLast() * scale;
        p = runEnd;
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if ((glyphNumber & fallbackGlyphBit) == 0)
        return primary->getOutlineForGlyph (glyphNumber, path);

    if (! fallback->getOutlineForGlyph (glyphNumber & ~fallbackGlyphBit, path))
        return false;

    path.applyTransform (juce::AffineTransform::scale (fallbackScale));
    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    if ((glyphNumber & fallbackGlyphBit) == 0)
        return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    return juce::Typeface::getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}

} // namespace merok::ui
