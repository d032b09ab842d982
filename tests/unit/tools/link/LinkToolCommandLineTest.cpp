// ardix-link run as a user runs it: the command lines, and numbers from the blocks or the command
// line that another process or a typo made absurd.

#include "LinkTestBlocks.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <limits>

namespace ardix::test
{
namespace
{
    struct Outcome
    {
        int status;
        std::vector<std::string> lines;
    };

    /** The tool's standard output, or with `errorsOnly` its standard error alone. */
    Outcome linkTool (const std::vector<std::string>& args, bool errorsOnly = false)
    {
        std::vector<std::string> command { ARDIX_LINK_TOOL };
        if (errorsOnly)
            command.insert (command.begin(), { "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1 >/dev/null" });
        command.insert (command.end(), args.begin(), args.end());
        int status = -1;
        const auto text = run (command, &status);
        Outcome outcome { status, {} };
        for (std::size_t start = 0; start < text.size();)
        {
            const auto end = text.find ('\n', start);
            outcome.lines.push_back (text.substr (start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return outcome;
    }
}

TEST (LinkToolCommandLine, answersAndStatuses)
{
    LinkTestBlocks blocks;
    RawBlock registry (registryName (blocks.tag), wire::registrySize, true);
    ASSERT_TRUE (registry.valid());
    const std::string unused = "none" + std::to_string (::getpid() % 100000);
    const struct { std::vector<std::string> args; int status; const char* firstLine; } cases[] {
        { { "--help" }, 0, "usage: ardix-link" },
        { { "-h" }, 0, "usage: ardix-link" },
        { { "--version" }, 0, "ardix-link " },
        { {}, 2, "" },
        { { "frobnicate" }, 2, "" },
        { { "--test-tag", unused, "list" }, 0, "entry\tstate" },      // no plug-in has made the registry: no entries
        { { "--test-tag", blocks.tag, "list" }, 0, "entry\tstate" },
        { { "--test-tag", blocks.tag, "peaks", "010", "0", "5" }, 0, "cell\tposition\tpeak" },   // ten, not eight
        { { "--test-tag", blocks.tag, "peaks", "0x2", "0", "5" }, 2, "" },
        { { "--test-tag", blocks.tag, "peaks", "24", "0", "5" }, 2, "" },
        { { "--test-tag", blocks.tag, "peaks", "3", "0", "99999999999999999999" }, 2, "" },
        { { "--test-tag", blocks.tag, "cells", "3", "5", "4" }, 2, "" },
        { { "--test-tag", blocks.tag, "peaks", "0", "-5", "5" }, 2, "" },   // no cell before the timeline's start
        { { "--test-tag", blocks.tag, "cells", "0", "-1", "3" }, 2, "" },
    };

    for (const auto& c : cases)
    {
        const auto outcome = linkTool (c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ (outcome.status, c.status) << joined;
        if (*c.firstLine != 0)
        {
            ASSERT_FALSE (outcome.lines.empty()) << joined;
            EXPECT_EQ (outcome.lines[0].rfind (c.firstLine, 0), 0u) << joined << ": " << outcome.lines[0];
        }
        else
            EXPECT_TRUE (outcome.lines.empty()) << joined;
    }
}

TEST (LinkToolCommandLine, absurdNumbersEndInBoundedOutput)
{
    LinkTestBlocks blocks;
    RawBlock registry (registryName (blocks.tag), wire::registrySize, true);
    RawBlock production (prodName (blocks.tag), wire::prodSize, true);
    ASSERT_TRUE (registry.valid() && production.valid());
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    const auto entry = wire::registryEntry (3);

    // Another process claims the newest peak cell is the largest 64-bit value.
    registry.set<std::int64_t> (entry + wire::owner, 0x1234);
    registry.set<std::int64_t> (entry + wire::lastPeakCell, largest);
    auto outcome = linkTool ({ "--test-tag", blocks.tag, "peaks", "3", "0", std::to_string (largest) });
    EXPECT_EQ (outcome.status, 0);
    EXPECT_EQ (outcome.lines.size(), 1u + 16384u);
    EXPECT_EQ (outcome.lines.back().substr (0, outcome.lines.back().find ('\t')), std::to_string (largest));

    // Cells asked for that the envelope no longer holds: a header and why, not silence.
    registry.set<std::int64_t> (entry + wire::lastPeakCell, 50000);
    outcome = linkTool ({ "--test-tag", blocks.tag, "peaks", "3", "0", "1000" });
    EXPECT_EQ (outcome.status, 0);
    EXPECT_EQ (outcome.lines.size(), 1u);
    const auto why = linkTool ({ "--test-tag", blocks.tag, "peaks", "3", "0", "1000" }, true);
    ASSERT_FALSE (why.lines.empty());
    EXPECT_NE (why.lines.back().find ("overwritten"), std::string::npos) << why.lines.back();

    // The last cells before the largest cell number: one ring at most, positions that do not fit shown as such.
    outcome = linkTool ({ "--test-tag", blocks.tag, "cells", "0", "9223372036854775000", std::to_string (largest) });
    EXPECT_EQ (outcome.status, 0);
    ASSERT_GE (outcome.lines.size(), 4u + 800u);
    EXPECT_EQ (outcome.lines.back().substr (0, outcome.lines.back().find ('\t')), std::to_string (largest));
    EXPECT_NE (outcome.lines.back().find ("\t-\t"), std::string::npos);

    // Controlling the last cells of the 64-bit timeline ends, each of them stamped once.
    // The block as the suite made it (magic "PPRA", version 4: kept as it is), entry 0 owned.
    production.set<std::uint64_t> (0, 0x41525050u | (std::uint64_t (4) << 32));
    production.set<std::int64_t> (wire::prodEntry (0) + wire::prodOwner, 0x4321);
    {
        Subprocess control ({ ARDIX_LINK_TOOL, "--test-tag", blocks.tag, "control", "0", "--seconds", "0",
                              "--cells", "9223372036854775800-9223372036854775807", "highPassHz=300" });
        const auto text = control.readAll (20000);
        control.kill();
        EXPECT_EQ (control.wait(), 0) << text;
        for (std::int64_t c = largest - 7; c <= largest - 1; ++c)
            EXPECT_EQ (production.get<std::int64_t> (wire::prodCell (0, c) + wire::settingsStamp), c);
        EXPECT_EQ (production.get<std::int64_t> (wire::prodCell (0, largest) + wire::settingsStamp), largest);
        EXPECT_EQ (production.get<float> (wire::prodCell (0, largest) + wire::cellSettings), 300.0f);
    }

    // A free entry shows no key or age of its last owner.
    registry.set<std::int64_t> (entry + wire::owner, 0);
    registry.set<std::int32_t> (entry + wire::keyCode, 0);
    outcome = linkTool ({ "--test-tag", blocks.tag, "list", "--all" });
    ASSERT_EQ (outcome.lines.size(), 1u + 24u);
    EXPECT_EQ (outcome.lines[4], "3\tfree\t-\t-\t-\t-\t-\t-\t-\t-\tnone");
}

TEST (LinkToolCommandLine, standardOutputIsOneTableAndNotesGoToStandardError)
{
    LinkTestBlocks blocks;
    RawBlock registry (registryName (blocks.tag), wire::registrySize, true);
    RawBlock production (prodName (blocks.tag), wire::prodSize, true);
    ASSERT_TRUE (registry.valid() && production.valid());

    // The blocks are there, no entry is live (one is stale): the header alone, and a note that
    // there are no entries.
    registry.set<std::int64_t> (wire::registryEntry (2) + wire::owner, 0x77);
    registry.set<std::int64_t> (wire::registryEntry (2) + wire::heartbeat, 1000);
    auto outcome = linkTool ({ "--test-tag", blocks.tag, "list" });
    EXPECT_EQ (outcome.status, 0);
    ASSERT_EQ (outcome.lines.size(), 2u);
    EXPECT_EQ (outcome.lines[0].rfind ("entry\tstate", 0), 0u);
    EXPECT_EQ (outcome.lines[1].rfind ("2\tstale", 0), 0u);
    const auto notes = linkTool ({ "--test-tag", blocks.tag, "list" }, true);
    ASSERT_FALSE (notes.lines.empty());
    EXPECT_EQ (notes.lines.back(), "ardix-link: no entries: no Ardix plug-in is running");

    // Every line of cells and peaks is a row of the table: no comment lines among them.
    for (const auto& command : { std::vector<std::string> { "cells", "2", "0", "3" }, std::vector<std::string> { "peaks", "2", "0", "3" } })
    {
        std::vector<std::string> args { "--test-tag", blocks.tag };
        args.insert (args.end(), command.begin(), command.end());
        outcome = linkTool (args);
        EXPECT_EQ (outcome.status, 0) << command[0];
        for (const auto& line : outcome.lines)
            EXPECT_NE (line.rfind ("#", 0), 0u) << command[0] << ": " << line;
        EXPECT_FALSE (linkTool (args, true).lines.empty()) << command[0] << ": the parties or why there are no peaks";
    }

    // A free entry of the production link cannot be controlled: there is no track to steer.
    outcome = linkTool ({ "--test-tag", blocks.tag, "control", "5", "--seconds", "0" });
    EXPECT_EQ (outcome.status, 1);
    EXPECT_TRUE (outcome.lines.empty());
    EXPECT_EQ (production.get<std::int64_t> (wire::prodEntry (5) + wire::controller), 0);
}

} // namespace ardix::test
