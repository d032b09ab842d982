#pragma once

#include "FontFileInfo.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace merok::ui
{

/** A typeface that draws each character with the first of its faces that has a glyph for it:
    the primary face, then its fallbacks in order (the same family's other subset, then a
    symbol face for ─ ▶ ♭ ♯ and the rest), each scaled to the primary's em, so a text never
    shows an empty box or a hole. A character no face has goes to the last fallback. Behaves as
    the primary for names and metrics. Immutable after construction. */
class FallbackTypeface : public juce::Typeface
{
public:
    struct Face
    {
        juce::Typeface::Ptr typeface;
        FontFileInfo info;
    };

    /** primary and every fallback must have a typeface and a valid info. */
    FallbackTypeface (Face primary, std::vector<Face> fallbacks);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform&, float fontHeight) override;
    bool isHinted() const override;

    /** Which face a glyph number of this typeface comes from: 0 for the primary, i for the
        i-th fallback. */
    static int faceOfGlyph (int glyphNumber) noexcept { return glyphNumber >> faceShift; }

private:
    static constexpr int faceShift = 24;   // glyph numbers of the faces stay below 2^24

    size_t faceFor (juce::juce_wchar c) const noexcept;

    std::vector<Face> faces;      ///< the primary first
    std::vector<float> scales;    ///< each face's glyph sizes -> the primary's em
};

} // namespace merok::ui
