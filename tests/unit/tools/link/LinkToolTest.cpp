// ardix-link on what another process may have left in the blocks: timeline cells at the far end
// of the 64-bit range, where a cell's sample position no longer fits.

#include "LinkTestBlocks.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace ardix::test;
namespace w = ardix::test::wire;

namespace
{
    /** The tool's rows (header and comments left out), or what it printed within 10 s. */
    std::vector<std::vector<std::string>> rows (const std::string& tag, const std::vector<std::string>& command)
    {
        std::vector<std::string> args { linkTool(), "--test-tag", tag };
        args.insert (args.end(), command.begin(), command.end());
        Subprocess tool (args);
        std::istringstream in (tool.readAll (10000));
        std::vector<std::vector<std::string>> result;
        // The row cap bounds memory and time if a listing runs on without end; a caller that
        // expects a few rows then fails on the count.
        for (std::string line; std::getline (in, line) && result.size() < 100000;)
        {
            if (line.empty() || line[0] == '#' || line.rfind ("cell\t", 0) == 0)
                continue;
            std::vector<std::string> fields;
            std::istringstream cells (line);
            // Splitting at tabs keeps an empty field between two tabs, so column indexes stay
            // aligned, but drops an empty one at the end of the line.
            for (std::string f; std::getline (cells, f, '\t');)
                fields.push_back (f);
            result.push_back (fields);
        }
        return result;
    }
}

TEST (LinkTool, cellsAtTheEndOfThe64BitTimelineAreListedOnceEachWithoutAPosition)
{
    const LinkTestBlocks blocks;
    RawBlock registry (registryName (blocks.tag), w::registrySize, true);
    RawBlock prod (prodName (blocks.tag), w::prodSize, true);
    ASSERT_TRUE (registry.valid() && prod.valid());

    constexpr auto last = std::numeric_limits<std::int64_t>::max();
    registry.set<std::int64_t> (w::registryEntry (0) + w::owner, 7);
    registry.set<std::int64_t> (w::registryEntry (0) + w::lastPeakCell, last);
    // The peaks form a ring of 16384 floats indexed by the low 14 bits of the cell number. Those
    // bits are all ones in the largest value, so this writes slot 16383, at byte 65532 from the
    // start of the ring. Masking before multiplying by 4 keeps the product from overflowing.
    registry.set<float> (w::registryEntry (0) + w::peaks + 4 * (last & 16383), 0.5f);
    // The stamp holds the full cell number, which ties the chord written next to this cell.
    prod.set<std::int64_t> (w::prodCell (0, last) + w::chordStamp, last);
    prod.set<std::int32_t> (w::prodCell (0, last) + w::chord, 9);

    // Both ends are included: 9223372036854775800 to 9223372036854775807 makes eight cells.
    const auto from = std::to_string (last - 7), to = std::to_string (last);
    for (const char* command : { "peaks", "cells" })
    {
        const auto listed = rows (blocks.tag, { command, "0", from, to });
        // This must stop the test on a mismatch, since front() and back() below are undefined on
        // an empty list.
        ASSERT_EQ (listed.size(), 8u) << command;
        EXPECT_EQ (listed.front()[0], from) << command;
        EXPECT_EQ (listed.back()[0], to) << command;
        for (const auto& row : listed)
            EXPECT_EQ (row[1], "-") << command << " " << row[0] << ": a position beyond 64 bits";
    }
    // Peak rows are cell, position, peak, so index 2 is the value written above.
    EXPECT_EQ (rows (blocks.tag, { "peaks", "0", from, to }).back()[2], "0.5");
    EXPECT_EQ (rows (blocks.tag, { "cells", "0", from, to }).back()[3], "9");
}
