#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace merok::ui
{

/** What the suite needs to know of a TrueType file that the typeface classes do not say:
    which characters it maps to a glyph (its cmap) and its vertical metrics, in font units. */
struct FontFileInfo
{
    struct Range
    {
        juce::juce_wchar first = 0;
        juce::juce_wchar last = 0;
    };

    std::vector<Range> covered;  ///< sorted, each first..last mapped to a real glyph
    int unitsPerEm = 0;
    int ascender = 0;            ///< hhea ascender
    int descender = 0;           ///< hhea descender (negative)

    bool covers (juce::juce_wchar c) const noexcept;

    /** One em in units of the height a typeface is normalised to (ascender - descender = 1). */
    float emInHeights() const noexcept;

    bool isValid() const noexcept { return ! covered.empty() && unitsPerEm > 0 && ascender > descender; }
};

/** Reads the character map (formats 4 and 12) and metrics of a TrueType file in memory. A file
    it cannot read gives an invalid result; nothing is read outside [data, data + size). */
FontFileInfo readFontFileInfo (const void* data, size_t size);

} // namespace merok::ui
