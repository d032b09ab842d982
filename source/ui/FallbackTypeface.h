#pragma once

#include "FontFileInfo.h"

#include <juce_graphics/juce_graphics.h>

namespace merok::ui
{

/** A typeface that draws with its primary face and takes every character that face has no
    glyph for (─ ▶ ♭ ♯, letters beyond its subset) from a second face, scaled to the same em, so
    a text never shows an empty box or a hole. Behaves as the primary for names and metrics.
    Immutable after construction; usable from any thread the primary is. */
class FallbackTypeface : public juce::Typeface
{
public:
    FallbackTypeface (juce::Typeface::Ptr primary, FontFileInfo primaryInfo,
                      juce::Typeface::Ptr fallback, const FontFileInfo& fallbackInfo);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform&, float fontHeight) override;
    bool isHinted() const override;

    /** Glyph numbers of the fallback face carry this bit. */
    static constexpr int fallbackGlyphBit = 0x40000000;

private:
    juce::Typeface::Ptr primary, fallback;
    FontFileInfo primaryInfo;
    float fallbackScale;  ///< fallback glyph sizes -> the primary's em
};

} // namespace merok::ui
