// The production link's controller side across real processes: the tests write a controller's
// words as raw bytes (or run ardix-link as the controller), ardix_link_peer reads them with the
// plug-in's own code.

#include "LinkTestBlocks.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace ardix::test;
namespace w = ardix::test::wire;

namespace
{
    // The tests hand this to the peer as its clock and derive heartbeats from it, so an age of
    // exactly 1500 ms can be tested however slowly the processes start.
    constexpr std::int64_t someTime = 1'700'000'000'000;

    /** Settings whose every field differs: highPassHz carries a marker that tells them apart. */
    void writeSettings (RawBlock& p, std::size_t offset, float marker)
    {
        // Field k gets k + 1.5, so field 1 reads 2.5 and field 10 reads 11.5. The writes below
        // must follow the loop: they replace field 0 with the marker and fields 7 and 11, at bytes
        // 28 and 44, with integers.
        for (int field = 0; field < 12; ++field)
            p.set<float> (offset + 4 * (std::size_t) field, (float) field + 1.5f);
        p.set<float> (offset, marker);
        p.set<std::int32_t> (offset + 28, 8);    // active
        p.set<std::int32_t> (offset + 44, 12);   // reserved
    }

    // Writes a controller token of 5, the heartbeat the caller chose and current settings with
    // marker 1. The sequence is the even number 2; the test below uses 3 for settings that are
    // being rewritten.
    void attachController (RawBlock& p, int entry, std::int64_t heartbeat)
    {
        p.set<std::int64_t> (w::prodEntry (entry) + w::controller, 5);
        p.set<std::int64_t> (w::prodEntry (entry) + w::controllerHeartbeat, heartbeat);
        p.set<std::int64_t> (w::prodEntry (entry) + w::settingsSeq, 2);
        writeSettings (p, w::prodEntry (entry) + w::current, 1.0f);
    }

    // The marker equals the stamp, so the first field the peer prints tells which record it took.
    // Index and stamp are separate so that a test can file a stamp that does not belong to the
    // cell.
    void stampCell (RawBlock& p, int entry, std::int64_t index, std::int64_t stamp)
    {
        p.set<std::int64_t> (w::prodCell (entry, index) + w::settingsStamp, stamp);
        writeSettings (p, w::prodCell (entry, index) + w::cellSettings, (float) stamp);
    }

    std::vector<std::string> lines (const std::string& text)
    {
        std::vector<std::string> result;
        std::istringstream in (text);
        for (std::string line; std::getline (in, line);)
            result.push_back (line);
        return result;
    }
}

TEST (ProductionLink, settingsFieldsAreReadFromTheirOffsetsWhileTheControllerBeatWithin1500MsEitherWay)
{
    struct Case { const char* what; std::int64_t age; bool attached; std::string expected; };
    const std::vector<Case> cases {
        { "1500 ms", 1500, true, "settings 1 2.5 3.5 4.5 5.5 6.5 7.5 8 9.5 10.5 11.5 12" },
        { "1501 ms", 1501, true, "none" },
        { "1500 ms ahead of now", -1500, true, "settings 1 2.5 3.5 4.5 5.5 6.5 7.5 8 9.5 10.5 11.5 12" },
        { "1501 ms ahead of now", -1501, true, "none" },
        { "an hour ahead of now", -3'600'000, true, "none" },
        { "no controller", 0, false, "none" },
    };

    LinkTestBlocks blocks;
    // Mapping from the peer first gives the raw writes below two initialised blocks to land in.
    peer (blocks.tag, { "map" });
    RawBlock p (prodName (blocks.tag), w::prodSize);

    for (const auto& c : cases)
    {
        attachController (p, 0, someTime - c.age);
        // The heartbeat has age 0 in this case, so the zero controller word alone must lead to
        // "none".
        if (! c.attached)
            p.set<std::int64_t> (w::prodEntry (0) + w::controller, 0);
        EXPECT_EQ (peer (blocks.tag, { "settings", "0", "-1" }, someTime), c.expected + "\n") << c.what;
    }
}

TEST (ProductionLink, theNewestCellRecordUpTo16CellsBackWinsOverTheCurrentSettings)
{
    struct Record { std::int64_t index, stamp; };
    // Marker "1" means the peer fell back to the current settings, "none" that it got no settings
    // at all. For cell 100 the oldest record looked at is 84, which is 100 - 16.
    struct Case { const char* what; std::vector<Record> records; std::int64_t cell; std::string marker; std::int64_t seq = 2; };
    const std::vector<Case> cases {
        { "a record stamped 95 at cell 100", { { 95, 95 } }, 100, "95" },
        { "the newest of two", { { 95, 95 }, { 99, 99 } }, 100, "99" },
        { "16 cells back is looked at", { { 84, 84 } }, 100, "84" },
        { "17 cells back is not", { { 83, 83 } }, 100, "1" },
        { "index 100 stamped for cell 8292 does not belong to cell 100", { { 100, 8292 } }, 100, "1" },
        { "a record being written is skipped", { { 100, -1 }, { 98, 98 } }, 100, "98" },
        { "stopped (cell -1): the current settings", { { 0, 0 } }, -1, "1" },
        { "records apply to cells a whole wrap later only with their stamp", { { 8292 % 8192, 8292 } }, 8292, "8292" },
        { "a current being rewritten, no record", {}, 100, "none", 3 },
    };

    LinkTestBlocks blocks;
    peer (blocks.tag, { "map" });
    RawBlock p (prodName (blocks.tag), w::prodSize);

    std::vector<std::string> commands;
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        // One entry per case keeps the records of one case out of the others, and one peer process
        // can answer them all, with "+" between the commands.
        const int entry = (int) i;
        attachController (p, entry, someTime);
        p.set<std::int64_t> (w::prodEntry (entry) + w::settingsSeq, cases[i].seq);
        for (const auto& r : cases[i].records)
            stampCell (p, entry, r.index, r.stamp);
        commands.insert (commands.end(), { "settings", std::to_string (entry), std::to_string (cases[i].cell), "+" });
    }
    commands.pop_back();

    const auto answers = lines (peer (blocks.tag, commands, someTime));
    // The loop below indexes the answers by case number, so a missing line has to end the test
    // here.
    ASSERT_EQ (answers.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        // "settings " is 9 characters long, so the text from there to the next space is the
        // marker: "settings 95 2.5 ..." gives "95".
        const auto marker = answers[i] == "none" ? "none" : answers[i].substr (9, answers[i].find (' ', 9) - 9);
        EXPECT_EQ (marker, cases[i].marker) << cases[i].what;
    }
}

TEST (ProductionLink, ardixLinkControlsAnEntryAsASiblingPlugInWould)
{
    LinkTestBlocks blocks;
    peer (blocks.tag, { "chord", "2", "76", "0", "0" });   // a plug-in owns entry 2: a free one cannot be controlled
    Subprocess controller ({ linkTool(), "--test-tag", blocks.tag, "control", "2", "--seconds", "120",
                             "--current", "highPassHz=120,duckDepthDb=6", "--cells", "100-102", "lowPassHz=5000,active=0" });
    const auto attached = controller.readLine();
    ASSERT_EQ (attached.rfind ("attached entry 2 token ", 0), 0u) << attached;
    // The prefix "attached entry 2 token " has 23 characters; the token follows it.
    const auto token = std::stoll (attached.substr (23));

    // The cells carry the tool's own defaults plus the values named for them: highPassHz is 20 and
    // duckDepthDb 0 here, not the 120 and 6 given for the current settings.
    const std::string neutralCell = "settings 20 5000 0 0 0.5 0.850000024 0 0 0 400 0 0\n";
    EXPECT_EQ (peer (blocks.tag, { "settings", "2", "-1" }), "settings 120 20000 0 6 0.5 0.850000024 0 1 0 400 0 0\n");
    EXPECT_EQ (peer (blocks.tag, { "settings", "2", "110" }), neutralCell);   // the newest stamped cell, 102

    // Still heard after the 1.5 s a heartbeat lasts: it keeps beating.
    std::this_thread::sleep_for (std::chrono::milliseconds (1700));
    EXPECT_EQ (peer (blocks.tag, { "settings", "2", "-1" }), "settings 120 20000 0 6 0.5 0.850000024 0 1 0 400 0 0\n");

    // A new owner detaches it: it attaches again and rewrites its cells.
    peer (blocks.tag, { "chord", "2", "77", "0", "1" });
    // Waiting for this line makes sure the cells were filed again before cell 101 is read.
    EXPECT_EQ (controller.readLine(), "the owner changed: attached again");
    EXPECT_EQ (peer (blocks.tag, { "settings", "2", "101" }), neutralCell);

    // Stopped by a signal, it detaches, however slowly this test's peers started.
    controller.terminate();
    EXPECT_EQ (controller.readLine(), "detached");
    EXPECT_EQ (controller.wait(), 0);
    RawBlock p (prodName (blocks.tag), w::prodSize);
    // A controller word of 0 is how an entry shows that nobody controls it, which is also why the
    // token compared below must not be 0.
    EXPECT_EQ (p.get<std::int64_t> (w::prodEntry (2) + w::controller), 0);
    EXPECT_NE (token, 0);
}
