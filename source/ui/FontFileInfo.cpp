/*
 * Parses just enough of a TrueType file to tell which characters it covers and how its em relates
 * to its height. readFontFileInfo finds the tables by tag, takes the metrics, then picks one
 * character map and turns it into ranges. Reads go through Reader, whose bounds check lets damaged
 * offsets yield zeros. FontFileInfo::covers then searches the ranges, which it needs in ascending
 * order.
 */
#include "FontFileInfo.h"

#include <algorithm>

namespace merok::ui
{

namespace
{
    /** Big-endian reads that answer 0 outside the file. */
    struct Reader
    {
        const juce::uint8* data;
        size_t size;

        // Comparing with size - offset avoids the sum offset + bytes, which could wrap round for
        // huge values.
        bool has (size_t offset, size_t bytes) const noexcept { return offset <= size && bytes <= size - offset; }

        juce::uint32 u16 (size_t offset) const noexcept
        {
            return has (offset, 2) ? (juce::uint32) ((data[offset] << 8) | data[offset + 1]) : 0u;
        }

        // The cast through 16 bits restores the sign: 0xFF38 reads as -200.
        int s16 (size_t offset) const noexcept { return (int) (juce::int16) u16 (offset); }

        juce::uint32 u32 (size_t offset) const noexcept
        {
            return has (offset, 4) ? (u16 (offset) << 16) | u16 (offset + 2) : 0u;
        }
    };

    // Walks the directory of 16-byte records after the 12-byte header. The answer 0 means not
    // found, which callers test before using it as an offset.
    size_t findTable (const Reader& r, const char* tag) noexcept
    {
        const auto numTables = r.u16 (4);

        for (juce::uint32 i = 0; i < numTables; ++i)
        {
            const size_t record = 12 + 16 * (size_t) i;

            if (r.has (record, 16) && std::equal (tag, tag + 4, r.data + record))
                return r.u32 (record + 8);
        }

        return 0;
    }

    // Extends the last range when c follows it directly, so 65, 66, 67, 70 become 65..67 and
    // 70..70. Characters must arrive in ascending order for this to give a sorted list.
    void addCovered (std::vector<FontFileInfo::Range>& ranges, juce::juce_wchar c)
    {
        if (! ranges.empty() && ranges.back().last + 1 == c)
            ranges.back().last = c;
        else
            ranges.push_back ({ c, c });
    }

    std::vector<FontFileInfo::Range> readFormat4 (const Reader& r, size_t table)
    {
        std::vector<FontFileInfo::Range> ranges;
        // The file stores twice the segment count, which is also the byte length of each parallel
        // array, so seg steps by 2 as a byte offset.
        const size_t segX2 = r.u16 (table + 6);
        // The extra 2 skips a padding word between the end codes and the start codes.
        const size_t ends = table + 14, starts = ends + segX2 + 2;
        const size_t deltas = starts + segX2, rangeOffsets = deltas + segX2;

        for (size_t seg = 0; seg < segX2; seg += 2)
        {
            const auto start = r.u16 (starts + seg), end = r.u16 (ends + seg);
            const auto delta = r.u16 (deltas + seg), rangeOffset = r.u16 (rangeOffsets + seg);

            // 0xFFFF marks the closing segment and is not a real character.
            for (auto c = start; c <= end && c != 0xFFFF; ++c)
            {
                // A non-zero range offset counts in bytes from its own position in the file. With
                // offset 8 and the third character of the segment, the glyph lies 8 + 4 = 12 bytes
                // further on.
                auto glyph = rangeOffset == 0 ? c : r.u16 (rangeOffsets + seg + rangeOffset + 2 * (c - start));

                // The delta is added modulo 65536: character 65 with delta 65508 gives glyph 37. A
                // result of 0 is the missing glyph and does not count as covered.
                if (glyph != 0 && ((glyph + delta) & 0xFFFF) != 0)
                    addCovered (ranges, (juce::juce_wchar) c);
            }
        }

        return ranges;
    }

    std::vector<FontFileInfo::Range> readFormat12 (const Reader& r, size_t table)
    {
        std::vector<FontFileInfo::Range> ranges;
        const auto groups = r.u32 (table + 12);

        // The bounds test ends the loop at the end of the file even if the group count is far too
        // large.
        for (juce::uint32 i = 0; i < groups && r.has (table + 16 + 12 * (size_t) i, 12); ++i)
        {
            const size_t group = table + 16 + 12 * (size_t) i;
            auto first = r.u32 (group), last = std::min (r.u32 (group + 4), (juce::uint32) 0x10FFFF);
            auto glyph = r.u32 (group + 8);

            if (glyph == 0)
                ++first;  // only the first character of a group starting at glyph 0 is unmapped

            // Drops groups that are reversed, or that held only the unmapped first character.
            if (first <= last)
                ranges.push_back ({ (juce::juce_wchar) first, (juce::juce_wchar) last });
        }

        std::sort (ranges.begin(), ranges.end(), [] (auto a, auto b) { return a.first < b.first; });
        return ranges;
    }
}

bool FontFileInfo::covers (juce::juce_wchar c) const noexcept
{
    // Finds the first range starting after c, so only the one before it can contain c. With 65..90
    // and 97..122, character 95 is checked against 65..90 and fails. An empty list gives false.
    auto after = std::upper_bound (covered.begin(), covered.end(), c,
                                   [] (juce::juce_wchar ch, const Range& range) { return ch < range.first; });
    return after != covered.begin() && c <= std::prev (after)->last;
}

float FontFileInfo::emInHeights() const noexcept
{
    // With 1000 units per em, ascender 950 and descender -300 this is 1000 / 1250 = 0.8. Heights
    // that are not positive give 0 instead of a bad division.
    return ascender > descender ? (float) unitsPerEm / (float) (ascender - descender) : 0.0f;
}

FontFileInfo readFontFileInfo (const void* data, size_t size)
{
    FontFileInfo info;

    if (data == nullptr)
        return info;

    const Reader r { static_cast<const juce::uint8*> (data), size };

    if (auto head = findTable (r, "head"))
        info.unitsPerEm = (int) r.u16 (head + 18);

    if (auto hhea = findTable (r, "hhea"))
    {
        info.ascender = r.s16 (hhea + 4);
        info.descender = r.s16 (hhea + 6);
    }

    const auto cmap = findTable (r, "cmap");

    // The metrics may be filled in by now, but without ranges isValid stays false.
    if (cmap == 0)
        return info;

    // Prefer the full Unicode map (format 12), else the BMP map (format 4).
    size_t format4 = 0, format12 = 0;

    for (juce::uint32 i = 0; i < r.u16 (cmap + 2); ++i)
    {
        const size_t record = cmap + 4 + 8 * (size_t) i;
        const auto platform = r.u16 (record), encoding = r.u16 (record + 2);
        const size_t table = cmap + r.u32 (record + 4);

        // Keeps Unicode maps: platform 0, or platform 3 with encoding 1 or 10.
        if (platform != 0 && ! (platform == 3 && (encoding == 1 || encoding == 10)))
            continue;

        // The first table of each format wins; later ones are ignored.
        if (r.u16 (table) == 12 && format12 == 0) format12 = table;
        if (r.u16 (table) == 4 && format4 == 0)   format4 = table;
    }

    if (format12 != 0)     info.covered = readFormat12 (r, format12);
    else if (format4 != 0) info.covered = readFormat4 (r, format4);

    return info;
}

} // namespace merok::ui
