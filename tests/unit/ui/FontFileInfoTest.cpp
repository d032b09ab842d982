/*
 * Reads two embedded fonts and checks their metrics and character coverage, then feeds the same
 * reader cut, foreign and null data, which must come back without coverage or as invalid.
 */
#include "ui/FontFileInfo.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>

namespace ui = merok::ui;

TEST (FontFileInfo, readsTheCharacterMapAndMetrics)
{
    const auto nunito = ui::readFontFileInfo (BinaryData::NunitoSemi_ttf, (size_t) BinaryData::NunitoSemi_ttfSize);
    ASSERT_TRUE (nunito.isValid());
    EXPECT_GT (nunito.unitsPerEm, 0);
    EXPECT_TRUE (nunito.covers ('A') && nunito.covers (0xE9) && nunito.covers (0x153));
    EXPECT_FALSE (nunito.covers (0x266D)) << "the latin subset has no flat sign";

    const auto symbols = ui::readFontFileInfo (BinaryData::DejaVuSansBold_ttf, (size_t) BinaryData::DejaVuSansBold_ttfSize);
    for (juce::juce_wchar c : { 0x2500, 0x25B6, 0x266D, 0x266F, 0x141 })
        EXPECT_TRUE (symbols.covers (c)) << std::hex << c;
}

TEST (FontFileInfo, aCutOrForeignFileGivesNothingAndReadsNothingOutside)
{
    // Copies of exactly that size, so a read past the end lands outside the allocation.
    for (size_t size : { (size_t) 0, (size_t) 11, (size_t) 100, (size_t) 400, (size_t) 4000 })
    {
        // At least one byte is allocated, so the size 0 case passes a real pointer with an empty
        // length and stays distinct from the null pointer case at the end.
        juce::HeapBlock<char> cut (juce::jmax (size, (size_t) 1));
        memcpy (cut.get(), BinaryData::NunitoSemi_ttf, size);
        EXPECT_FALSE (ui::readFontFileInfo (cut.get(), size).covers ('A')) << size;
    }

    const char notAFont[] = "plain text, no tables at all";
    // sizeof counts the terminating zero too, so the whole stated length is readable.
    EXPECT_FALSE (ui::readFontFileInfo (notAFont, sizeof (notAFont)).isValid());
    EXPECT_FALSE (ui::readFontFileInfo (nullptr, 100).isValid());
}
