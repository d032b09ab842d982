/*
 * Checks how fillEvent writes an Ev and how eventLine and openingHeader turn events and times into
 * log text. filled() hands fillEvent a slot full of old bytes, so the tests see whether the fields
 * are fully overwritten.
 */
#include "diag/Event.h"
#include "diag/EventLine.h"

#include <gtest/gtest.h>

#include <cstring>

using ardix::diag::Ev;

namespace
{
    Ev filled (long long id, const char* tag, const char* text, float x, float y, double time = 1.0)
    {
        Ev event;
        std::memset (static_cast<void*> (&event), 0xAA, sizeof (event));   // what a reused slot may hold
        ardix::diag::fillEvent (event, time, id, tag, text, x, y);
        return event;
    }

    // Looks past the terminator, where EXPECT_STREQ stops; the 0xAA bytes set by filled() would
    // show up here.
    template <std::size_t size>
    bool zeroFrom (const char (&field)[size], std::size_t first)
    {
        for (auto i = first; i < size; ++i)
            if (field[i] != '\0')
                return false;
        return true;
    }
}

TEST (DiagEvent, fillCutsTagAndTextAndZeroesWhatFollows)
{
    // The tag keeps 15 characters and the text 47, each followed by a terminator.
    const std::string longText (60, 't');
    const auto cut = filled (7, "ABCDEFGHIJKLMNOPQRST", longText.c_str(), 1.0f, 2.0f);
    EXPECT_STREQ (cut.tag, "ABCDEFGHIJKLMNO");
    EXPECT_EQ (std::string (cut.text), std::string (47, 't'));
    EXPECT_EQ (cut.text[47], '\0');

    const auto shortOnes = filled (7, "T", "ab", 1.0f, 2.0f);
    EXPECT_STREQ (shortOnes.tag, "T");
    EXPECT_TRUE (zeroFrom (shortOnes.tag, 1));
    EXPECT_STREQ (shortOnes.text, "ab");
    EXPECT_TRUE (zeroFrom (shortOnes.text, 2));

    const auto none = filled (7, nullptr, nullptr, 1.0f, 2.0f);
    EXPECT_TRUE (zeroFrom (none.tag, 0));
    EXPECT_TRUE (zeroFrom (none.text, 0));
}

TEST (DiagEvent, lineShowsTimeTagLow16BitsOfTheIdTextAndTwoDecimals)
{
    // juce::Time counts months from 0, so 2 is March. The clock at the start of a line comes from
    // this time, while t= comes from the event.
    const juce::Time writtenAt (2025, 2, 5, 14, 3, 9, 0, true);

    EXPECT_EQ (ardix::diag::eventLine (filled (0x3fa2, "KEY_POS", "Key", 0.52f, 7.0f, 12345.678), writtenAt),
               "14:03:09  t=12345.678s  KEY_POS #3fa2  Key  0.52  7.00\r\n");

    struct Case { long long id; float x; float y; const char* expected; };
    // Ids are cut to their low 16 bits and written without padding: 0x70000 gives 0, and -1 gives
    // ffff. The float 1.005f lies just below 1.005, hence 1.00.
    const Case cases[] {
        { 0x1234abcd, 0.5f, -1.234f, "#abcd  Key  0.50  -1.23\r\n" },
        { 0x000f, 0.0f, 100.0f, "#f  Key  0.00  100.00\r\n" },
        { 0x70000, 1.005f, -0.001f, "#0  Key  1.00  -0.00\r\n" },
        { -1, 111.0f, -1.0f, "#ffff  Key  111.00  -1.00\r\n" },
    };

    for (const auto& c : cases)
    {
        const auto line = ardix::diag::eventLine (filled (c.id, "KEY_CTL", "Key", c.x, c.y), writtenAt);
        const std::string expectedEnd = std::string ("KEY_CTL ") + c.expected;
        // std::min keeps substr in range when the line is shorter than the expected end, so the
        // test fails with the line shown instead of throwing.
        EXPECT_EQ (line.substr (line.size() - std::min (line.size(), expectedEnd.size())), expectedEnd) << line;
    }
}

TEST (DiagEvent, openingHeaderIsPrecededByAnEmptyLine)
{
    EXPECT_EQ (ardix::diag::openingHeader (juce::Time (2025, 2, 5, 9, 3, 7, 0, true)),
               "\r\n==== 5 Mar 2025 9:03:07 : mouchard Ardix allum\xc3\xa9\r\n");
}
