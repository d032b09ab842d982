// The link-name registry across real processes: ardix_link_peer runs the plug-in's own link code
// in other processes, and the tests look at the block's raw bytes as any other program would.

#include "LinkTestBlocks.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace ardix::test;
namespace w = ardix::test::wire;

namespace
{
    constexpr std::int64_t someTime = 1'700'000'000'000;   // a fixed wall clock for threshold tests

    /** Whether the process comes to hold the shared block `name`, as an open descriptor ("fd") or
        a mapping ("maps"), within 30 s: a deadline only a hang reaches. */
    bool processUsesSharedBlock (pid_t pid, const std::string& name, const std::string& how)
    {
        namespace fs = std::filesystem;
        const auto path = "/dev/shm" + name;
        const auto proc = fs::path ("/proc") / std::to_string (pid);
        const auto uses = [&]
        {
            // With an error code, a /proc folder that cannot be read gives an empty iterator and
            // an unreadable link an empty path. Both count as "not yet" and are tried again
            // instead of throwing.
            std::error_code error;
            if (how == "fd")
            {
                for (const auto& link : fs::directory_iterator (proc / "fd", error))
                    if (fs::read_symlink (link.path(), error) == path)
                        return true;
                return false;
            }
            // A line of maps holds addresses and permissions before the path, so the path is
            // searched for inside the line, while a descriptor's link is compared as a whole.
            std::ifstream maps (proc / "maps");
            for (std::string line; std::getline (maps, line);)
                if (line.find (path) != std::string::npos)
                    return true;
            return false;
        };
        // The steady clock keeps the deadline right even if the wall clock is changed during the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! uses())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        return true;
    }

    // Going through c_str() ends the name at its first zero byte; otherwise the padding of the
    // 64-byte field would be part of the string and no comparison with a plain name would hold.
    std::string nameAt (const RawBlock& r, int entry)
    {
        return std::string (r.text (w::registryEntry (entry) + w::name, 64).c_str());
    }

    /** Every entry owned by another live instance, as seen at `someTime`. */
    void fillWithLiveEntries (RawBlock& r)
    {
        // The owners are 1000 to 1023 and the heartbeats have age 0 for a peer run at `someTime`,
        // so a claim finds nothing free until a test changes an entry.
        for (int i = 0; i < 24; ++i)
        {
            r.set<std::int64_t> (w::registryEntry (i) + w::owner, 1000 + i);
            r.set<std::int64_t> (w::registryEntry (i) + w::heartbeat, someTime);
        }
    }

    // The whole field is zeroed first, so a shorter name keeps no tail of a longer one. The name
    // must have at most 63 bytes, which leaves room for the zero that ends it.
    void setName (RawBlock& r, int entry, const std::string& name)
    {
        std::memset (r.bytes + w::registryEntry (entry) + w::name, 0, 64);
        std::memcpy (r.bytes + w::registryEntry (entry) + w::name, name.data(), name.size());
    }
}

TEST (LinkRegistry, processesOfOneUserShareTheBlockAndOtherUsersHaveTheirOwn)
{
    LinkTestBlocks blocks;
    // "hold" keeps this process running as the live owner while others look at the block. Its
    // "holding" line comes after the name command, so once it is read the name is in place for the
    // search below.
    Subprocess owner ({ peerProgram(), blocks.tag, "claim", "77", "+", "name", "0", "1", "Shared", "+", "hold", "0", "-1" });
    ASSERT_EQ (owner.readLine(), "slot 0");
    ASSERT_EQ (owner.readLine(), "holding");

    EXPECT_EQ (peer (blocks.tag, { "find", "Shared", "-1" }), "found 0\n");

    struct stat info {};
    // The block is opened directly here because its permissions and size are what is being tested,
    // not its contents.
    const int fd = shm_open (registryName (blocks.tag).c_str(), O_RDONLY, 0);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (fstat (fd, &info), 0);
    close (fd);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ ((std::size_t) info.st_size, w::registrySize);

    // The checks above need no special rights, so they have already run for an ordinary user
    // before the rest is skipped.
    if (getuid() != 0)
        GTEST_SKIP() << "running as another user needs root";

    // The same program run by another user finds a block of its own, named after its user id.
    const int nobody = 65534;
    // The search comes before the claim: "found -1" shows that the first user's name is not
    // visible, and "slot 0" that entry 0, taken in the first user's block, is free in this one.
    Subprocess other ({ peerProgram(), blocks.tag, "find", "Shared", "-1", "+", "claim", "78", "+", "name", "0", "1", "Elsewhere" }, nobody);
    EXPECT_EQ (other.readLine(), "found -1");
    EXPECT_EQ (other.readLine(), "slot 0");
    EXPECT_EQ (other.wait(), 0);

    const auto theirs = "/" + blocks.tag + "ArdixLink_v2_" + std::to_string (nobody);
    {
        // Both blocks are looked at side by side: each must hold its own user's name in entry 0,
        // and the first must still have owner 77.
        RawBlock r (theirs, w::registrySize);
        ASSERT_TRUE (r.valid());
        EXPECT_EQ (nameAt (r, 0), "Elsewhere");
        RawBlock mine (registryName (blocks.tag), w::registrySize);
        EXPECT_EQ (nameAt (mine, 0), "Shared");
        EXPECT_EQ (mine.get<std::int64_t> (w::registryEntry (0) + w::owner), 77);
    }
    // These names carry the other user's id, so the test removes them itself. Unlinking a name
    // that does not exist merely returns an error, so it does not matter whether both blocks were
    // made.
    shm_unlink (theirs.c_str());
    shm_unlink (("/" + blocks.tag + "ArdixProd_v4_" + std::to_string (nobody)).c_str());
}

TEST (LinkRegistry, exactly24Of30ProcessesClaimingAtOnceWinAndNoEntryTwice)
{
    LinkTestBlocks blocks;   // not created yet: the claimers also race to create it
    // Claimers wait for a common moment 2 s ahead, which gives the 30 processes time to start and
    // then lets their claims collide.
    const auto startAt = std::to_string (wallClockMs() + 2000);

    std::vector<std::unique_ptr<Subprocess>> claimers;
    // The tokens are 101, 103 and so on up to 159. They are all different and none is 0, the value
    // of a free entry, so the owner word of an entry tells which process won it.
    for (int i = 0; i < 30; ++i)
        claimers.push_back (std::make_unique<Subprocess> (std::vector<std::string> {
            peerProgram(), blocks.tag, "wait-until", startAt, "+", "claim", std::to_string (2 * i + 101), "+", "hold", "claimed", "-1" }));
    // The winners keep beating until the end (their destructors stop them): however late a
    // busy machine starts a claimer, it finds every won entry live.

    std::map<int, int> tokenOfSlot;
    int losers = 0;
    for (int i = 0; i < 30; ++i)
    {
        // Reading blocks until this claimer has answered, so the claimers may finish in any order
        // and the counts below still cover all 30.
        const auto line = claimers[(size_t) i]->readLine();
        ASSERT_EQ (line.rfind ("slot ", 0), 0u) << line;
        const int slot = std::stoi (line.substr (5));
        if (slot < 0)
            ++losers;
        else
            EXPECT_TRUE (tokenOfSlot.emplace (slot, 2 * i + 101).second) << "entry " << slot << " won twice";
    }

    EXPECT_EQ (tokenOfSlot.size(), 24u);
    EXPECT_EQ (losers, 6);

    RawBlock r (registryName (blocks.tag), w::registrySize);
    ASSERT_TRUE (r.valid());
    // What the processes printed is compared with the block itself: a winner whose token was
    // overwritten by a later claimer would show here.
    for (const auto& [slot, token] : tokenOfSlot)
        EXPECT_EQ (r.get<std::int64_t> (w::registryEntry (slot) + w::owner), token) << slot;
}

TEST (LinkRegistry, anEntryIsStaleFrom3000MsOnOrMoreThan3000MsAheadAndFoundOtherwise)
{
    // A heartbeat in the future (a clock set back, another process's garbage) keeps an entry live
    // no longer than one 3 s ahead would.
    struct Case { std::int64_t age; std::string expected; };
    // The limits differ by direction: an age of 3000 is already stale, while 3000 ms ahead is
    // still live and 3001 is not. Finding and claiming must agree, so a live entry 9 is found and
    // cannot be claimed, and a stale one is the reverse.
    for (const auto& c : { Case { 2999, "found 9\nslot -1\n" }, Case { 3000, "found -1\nslot 9\n" },
                           Case { -3000, "found 9\nslot -1\n" }, Case { -3001, "found -1\nslot 9\n" },
                           Case { -3'600'000, "found -1\nslot 9\n" } })
    {
        LinkTestBlocks blocks;
        ASSERT_EQ (peer (blocks.tag, { "map" }), "mapped 1 1\n");
        RawBlock r (registryName (blocks.tag), w::registrySize);
        // The other 23 entries stay live, so a claim can win entry 9 or nothing.
        fillWithLiveEntries (r);
        setName (r, 9, "Old");
        r.set<std::int64_t> (w::registryEntry (9) + w::heartbeat, someTime - c.age);

        EXPECT_EQ (peer (blocks.tag, { "find", "Old", "-1", "+", "claim", "4243" }, someTime), c.expected) << c.age;
    }
}

TEST (LinkRegistry, aKilledOwnersEntryIsClaimedAgainAndTheNewOwnerClearsItsProductionEntry)
{
    LinkTestBlocks blocks;
    // The first owner files chord 3 in cell 5, a trace that must survive a failed claim and be
    // gone after a successful one.
    Subprocess first ({ peerProgram(), blocks.tag, "claim", "11", "+", "chord", "0", "11", "5", "3", "+", "hold", "0", "-1" });
    ASSERT_EQ (first.readLine(), "slot 0");
    ASSERT_EQ (first.readLine(), "holding");
    // A killed process cannot release its entry, so the owner word stays at 11 and only the age of
    // the heartbeat can free it. Waiting for its end makes sure no further beat changes the value
    // read below.
    first.kill();
    first.wait();

    RawBlock registry (registryName (blocks.tag), w::registrySize);
    RawBlock prod (prodName (blocks.tag), w::prodSize);
    ASSERT_TRUE (registry.valid() && prod.valid());
    // The first owner ran on the real clock, so the later peers get clocks counted from its last
    // beat.
    const auto lastBeat = registry.get<std::int64_t> (w::registryEntry (0) + w::heartbeat);

    // Every other entry is taken; a controller had attached to the dead owner and stamped cells.
    for (int i = 1; i < 24; ++i)
    {
        registry.set<std::int64_t> (w::registryEntry (i) + w::owner, 1000 + i);
        // This heartbeat is 1 ms ahead for the first claim below and has age 0 for the second, so
        // these entries are live in both and entry 0 is the sole candidate.
        registry.set<std::int64_t> (w::registryEntry (i) + w::heartbeat, lastBeat + 3000);
    }
    prod.set<std::int64_t> (w::prodEntry (0) + w::controller, 99);
    prod.set<std::int64_t> (w::prodCell (0, 40) + w::settingsStamp, 40);
    prod.set<std::int64_t> (w::prodCell (0, 41) + w::powerStamp, 41);

    // One millisecond before the limit the claim must fail, and the dead owner's chord in cell 5
    // must still be there.
    EXPECT_EQ (peer (blocks.tag, { "claim", "13" }, lastBeat + 2999), "slot -1\n");
    EXPECT_EQ (prod.get<std::int64_t> (w::prodCell (0, 5) + w::chordStamp), 5);
    // At exactly 3000 ms the claim succeeds. The chord filed right after it, value 9 in cell 7,
    // must be kept, so the clearing has to be finished before the new owner files anything.
    EXPECT_EQ (peer (blocks.tag, { "claim", "13", "+", "chord", "0", "13", "7", "9" }, lastBeat + 3000), "slot 0\n");

    EXPECT_EQ (registry.get<std::int64_t> (w::registryEntry (0) + w::owner), 13);
    EXPECT_EQ (prod.get<std::int64_t> (w::prodEntry (0) + w::prodOwner), 13);
    EXPECT_EQ (prod.get<std::int64_t> (w::prodEntry (0) + w::controller), 0);
    EXPECT_EQ (prod.get<std::int64_t> (w::prodEntry (0) + w::ownerHeartbeat), lastBeat + 3000);

    int filed = 0;
    // All three stamps of the 8192 cells are read. The old owner's cell 5 and the controller's
    // cells 40 and 41 must be back at -1, which leaves the new chord in cell 7.
    for (std::int64_t c = 0; c < 8192; ++c)
        for (auto stamp : { w::powerStamp, w::chordStamp, w::settingsStamp })
            if (const auto value = prod.get<std::int64_t> (w::prodCell (0, c) + stamp); value != -1)
            {
                EXPECT_TRUE (c == 7 && stamp == w::chordStamp && value == 7) << "cell " << c << " keeps stamp " << value;
                ++filed;
            }
    // The loop would also pass if nothing at all were filed, so the count makes sure that the new
    // chord is there.
    EXPECT_EQ (filed, 1);
    EXPECT_EQ (prod.get<std::int32_t> (w::prodCell (0, 7) + w::chord), 9);
}

TEST (LinkRegistry, everyFieldSitsAtItsOffset)
{
    LinkTestBlocks blocks;
    // The eight bytes of this token all differ, so a word that is shifted, cut to 32 bits or
    // stored in another byte order cannot compare equal.
    const std::int64_t token = 0x0123456789abcdef;
    const auto t = std::to_string (token);
    // The peer runs on the real clock here, so its heartbeats can only be checked to lie between
    // two readings taken around it.
    const auto before = wallClockMs();
    EXPECT_EQ (peer (blocks.tag, { "claim", t, "+", "name", "0", "1", "Layout", "+", "key", "0", "0.75", "-12.5", "21",
                                   "+", "peaks", "0", "64", "40", "+", "chord", "0", t, "8195", "14", "+", "power", "0", t, "8196", "0.125" }),
               "slot 0\n");
    const auto after = wallClockMs();

    RawBlock r (registryName (blocks.tag), w::registrySize);
    ASSERT_TRUE (r.valid());
    EXPECT_EQ (r.text (0, 4), "XDRA");   // 0x41524458, little-endian
    EXPECT_EQ (r.get<std::uint32_t> (4), 2u);
    const auto e = w::registryEntry (0);
    EXPECT_GE (r.get<std::int64_t> (e + w::heartbeat), before);
    EXPECT_LE (r.get<std::int64_t> (e + w::heartbeat), after);
    EXPECT_EQ (r.get<std::int64_t> (e + w::owner), token);
    // The 40 samples start at position 64, and a cell holds 32 samples: they fill cell 2 and put 8
    // into cell 3. The peer's sample magnitudes rise by 1/1024, which gives the peaks 32/1024 and
    // 40/1024 checked below.
    EXPECT_EQ (r.get<std::int64_t> (e + w::lastPeakCell), 3);
    EXPECT_EQ (r.get<std::int32_t> (e + w::kind), 1);
    // The explicit length of 7 takes the closing zero into the comparison.
    EXPECT_EQ (r.text (e + w::name, 7), std::string ("Layout\0", 7));
    EXPECT_EQ (r.get<float> (e + w::peaks + 2 * 4), 32.0f / 1024.0f);
    EXPECT_EQ (r.get<float> (e + w::peaks + 3 * 4), 40.0f / 1024.0f);
    EXPECT_EQ (r.get<std::int32_t> (e + w::keyCode), 21);
    EXPECT_EQ (r.get<float> (e + w::keyConfidence), 0.75f);
    EXPECT_EQ (r.get<float> (e + w::tuningCents), -12.5f);
    EXPECT_EQ (r.get<std::int64_t> (w::registryEntry (1) + w::owner), 0);

    RawBlock p (prodName (blocks.tag), w::prodSize);
    ASSERT_TRUE (p.valid());
    EXPECT_EQ (p.text (0, 4), "PPRA");   // 0x41525050
    EXPECT_EQ (p.get<std::uint32_t> (4), 4u);
    const auto pe = w::prodEntry (0);
    EXPECT_EQ (p.get<std::int64_t> (pe + w::prodOwner), token);
    EXPECT_GE (p.get<std::int64_t> (pe + w::ownerHeartbeat), before);
    EXPECT_LE (p.get<std::int64_t> (pe + w::ownerHeartbeat), after);
    EXPECT_EQ (p.get<std::int64_t> (pe + w::controller), 0);
    EXPECT_EQ (p.get<std::int64_t> (w::prodCell (0, 3) + w::chordStamp), 8195);   // cell 8195 sits at index 3
    EXPECT_EQ (p.get<std::int32_t> (w::prodCell (0, 3) + w::chord), 14);
    // Chord and power have a stamp of their own in each cell, so filing one must leave the other
    // at -1.
    EXPECT_EQ (p.get<std::int64_t> (w::prodCell (0, 3) + w::powerStamp), -1);
    EXPECT_EQ (p.get<std::int64_t> (w::prodCell (0, 4) + w::powerStamp), 8196);
    EXPECT_EQ (p.get<float> (w::prodCell (0, 4) + w::power), 0.125f);
    EXPECT_EQ (p.get<std::int64_t> (w::prodCell (0, 4) + w::settingsStamp), -1);

    // The other entries are as a controller finds a fresh block: no owner, every stamp -1.
    for (int i = 1; i < 24; ++i)
    {
        EXPECT_EQ (p.get<std::int64_t> (w::prodEntry (i) + w::prodOwner), 0);
        // ASSERT ends the test at the first wrong stamp; with EXPECT a bad block could report 23 x
        // 8192 x 3 failures.
        for (std::int64_t c = 0; c < 8192; ++c)
            for (auto stamp : { w::powerStamp, w::chordStamp, w::settingsStamp })
                ASSERT_EQ (p.get<std::int64_t> (w::prodCell (i, c) + stamp), -1) << "entry " << i << " cell " << c;
    }
}

TEST (LinkRegistry, aProcessOpeningTheBlockWhileAnotherIsCreatingItWaitsForItInsteadOfGivingUpOrWiping)
{
    LinkTestBlocks blocks;
    const auto name = registryName (blocks.tag);
    // O_EXCL makes this test the creator for certain: the call fails if the block is already
    // there.
    const int fd = shm_open (name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);   // created, not sized yet
    ASSERT_GE (fd, 0);

    // Each step follows the opener's own progress (its open descriptor, then its mapping), not a
    // sleep: a busy machine only stretches the test, it never lets the creator look late.
    Subprocess opener ({ peerProgram(), blocks.tag, "map" });
    ASSERT_TRUE (processUsesSharedBlock (opener.processId(), name, "fd")) << "the opener never opened the block";

    // The creator sizes the block, files an entry and, last, writes the header.
    ASSERT_EQ (ftruncate (fd, (off_t) w::registrySize), 0);
    close (fd);
    RawBlock r (name, w::registrySize);
    // The entry is written before the header on purpose. An opener that took the zero header for a
    // foreign block and wiped it would lose this owner, which the last check would notice.
    r.set<std::int64_t> (w::registryEntry (2) + w::owner, 31);
    ASSERT_TRUE (processUsesSharedBlock (opener.processId(), name, "maps")) << "the opener never mapped the block";
    // One 64-bit write sets both header words together: in little-endian order the low half
    // 0x41524458 lands at byte 0 and the 2 at byte 4. The opener therefore cannot see the first
    // word without the second.
    r.set<std::uint64_t> (0, 0x241524458ull);

    EXPECT_EQ (opener.readLine(), "mapped 1 1");
    EXPECT_EQ (r.get<std::int64_t> (w::registryEntry (2) + w::owner), 31);
}

TEST (LinkRegistry, aBlockWithAForeignMagicIsWipedAndOneWithTheRightMagicKeptAsFound)
{
    for (const bool foreign : { true, false })
    {
        LinkTestBlocks blocks;
        {
            // No peer has run yet, so the test makes the blocks itself by passing true.
            RawBlock r (registryName (blocks.tag), w::registrySize, true);
            RawBlock p (prodName (blocks.tag), w::prodSize, true);
            r.set<std::uint32_t> (0, foreign ? 0x41524457 : 0x41524458);
            // 9 differs from the 2 and 4 the link code writes into its own blocks. If it is still
            // there afterwards, the header was left alone and the first word alone decided.
            r.set<std::uint32_t> (4, 9);
            r.set<std::int64_t> (w::registryEntry (3) + w::owner, 555);
            setName (r, 3, "Kept");
            p.set<std::uint32_t> (0, foreign ? 0x41525051 : 0x41525050);
            p.set<std::uint32_t> (4, 9);
            p.set<std::int64_t> (w::prodEntry (3) + w::prodOwner, 555);
            p.set<std::int64_t> (w::prodCell (3, 42) + w::chordStamp, 42);
        }

        ASSERT_EQ (peer (blocks.tag, { "map" }), "mapped 1 1\n");

        RawBlock r (registryName (blocks.tag), w::registrySize);
        RawBlock p (prodName (blocks.tag), w::prodSize);
        EXPECT_EQ (r.get<std::uint32_t> (0), 0x41524458u) << foreign;
        EXPECT_EQ (r.get<std::uint32_t> (4), foreign ? 2u : 9u);
        EXPECT_EQ (r.get<std::int64_t> (w::registryEntry (3) + w::owner), foreign ? 0 : 555);
        EXPECT_EQ (nameAt (r, 3), foreign ? "" : "Kept");
        EXPECT_EQ (p.get<std::uint32_t> (0), 0x41525050u) << foreign;
        EXPECT_EQ (p.get<std::uint32_t> (4), foreign ? 4u : 9u);
        EXPECT_EQ (p.get<std::int64_t> (w::prodEntry (3) + w::prodOwner), foreign ? 0 : 555);
        EXPECT_EQ (p.get<std::int64_t> (w::prodCell (3, 42) + w::chordStamp), foreign ? -1 : 42);
        // Cell 43 was not written by this test. In a kept block it still has the zero bytes of its
        // creation, and in a wiped one it has the -1 of an initialised cell, so the two outcomes
        // can be told apart here too.
        EXPECT_EQ (p.get<std::int64_t> (w::prodCell (3, 43) + w::chordStamp), foreign ? -1 : 0);
    }
}

TEST (LinkRegistry, namesAreCutAt40WholeCharactersWithin63BytesAndHoldNoControlCharacters)
{
    // Siblings show the names in their menus: a name is never cut inside a character, and what
    // a menu cannot show is replaced.
    LinkTestBlocks blocks;
    ASSERT_EQ (peer (blocks.tag, { "claim", "5" }), "slot 0\n");
    RawBlock r (registryName (blocks.tag), w::registrySize);

    const auto repeated = [] (const std::string& character, int times)
    {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += character;
        return text;
    };
    // These characters take 2, 4 and 3 bytes in UTF-8, so the byte limit is reached at different
    // counts.
    const std::string e = "\xc3\xa9", emoji = "\xf0\x9f\x8e\xb8", replacement = "\xef\xbf\xbd";

    struct Case { std::string name; std::string stored; };
    // Whichever limit comes first applies: 40 characters for plain letters, 63 bytes for longer
    // ones. "a" and 15 emoji make 61 bytes, and a 16th would need 65. Each control character
    // becomes one space, so the five after "Vox" give five spaces and the two-byte C1 control
    // gives one.
    const std::vector<Case> cases {
        { std::string (50, 'a'), std::string (40, 'a') },
        { "Bass \xc2\xb7 Key", "Bass \xc2\xb7 Key" },   // shorter than the name before: no leftovers
        { repeated (e, 40), repeated (e, 31) },             // 62 bytes: the 32nd would need 64
        { repeated (e, 32), repeated (e, 31) },
        { repeated (emoji, 40), repeated (emoji, 15) },     // 60 bytes
        { "a" + repeated (emoji, 16), "a" + repeated (emoji, 15) },
        { "Lead\tVox\r\n\x01\x1f\x7f|\xc2\x85|", "Lead Vox     | |" },   // C0, DEL and C1 controls
        { "Lone \xed\xa0\x80 and \xed\xbf\xbf", "Lone " + replacement + " and " + replacement },   // lone surrogates
    };

    for (const auto& c : cases)
    {
        peer (blocks.tag, { "name", "0", "1", c.name });
        std::string expected = c.stored;
        // Padding to 64 zero bytes compares the whole field, so leftovers of the previous, longer
        // name behind the closing zero would fail the test.
        expected.resize (64, '\0');
        EXPECT_EQ (r.text (w::registryEntry (0) + w::name, 64), expected);
    }
}

TEST (LinkRegistry, findByNameSkipsTheExcludedFreeAndStaleEntriesAndReturnsTheLowest)
{
    LinkTestBlocks blocks;
    peer (blocks.tag, { "map" });
    RawBlock r (registryName (blocks.tag), w::registrySize);
    fillWithLiveEntries (r);
    for (int i : { 1, 2, 5, 7 })
        setName (r, i, "Dup");
    // Entry 1 keeps its name and a fresh heartbeat. It is lower than entry 2, so a search that
    // ignored the owner word would return it.
    r.set<std::int64_t> (w::registryEntry (1) + w::owner, 0);                        // free
    r.set<std::int64_t> (w::registryEntry (7) + w::heartbeat, someTime - 3000);      // stale
    setName (r, 8, "Dup and more");

    // With nothing excluded the lowest live match is 2, excluding 2 gives 5, and excluding 5 gives
    // 2 again. "Du" shows that a beginning is not enough, the empty name must not match the
    // unnamed entries, and the last search excludes the one entry with that name.
    EXPECT_EQ (peer (blocks.tag, { "find", "Dup", "-1", "+", "find", "Dup", "2", "+", "find", "Dup", "5", "+", "find", "Du", "-1",
                                   "+", "find", "", "-1", "+", "find", "Dup and more", "8" }, someTime),
               "found 2\nfound 5\nfound 2\nfound -1\nfound -1\nfound -1\n");
}

TEST (LinkRegistry, thePeakEnvelopeFilesEachCellAtItsTimelinePosition)
{
    // The peer's samples are -(i + 1) / 1024: the peak of a cell is its last sample's magnitude.
    const auto peak = [] (int samplesSoFar) { return (float) samplesSoFar / 1024.0f; };

    struct Case
    {
        const char* what;
        std::int64_t lastCellBefore;
        std::string start;
        int n;
        std::vector<std::pair<std::int64_t, float>> cells;
        std::int64_t lastCellAfter;
    };
    // In the first case position 1000 is 8 samples into cell 31, which starts at 992. So 24
    // samples finish cell 31, cells 32 and 33 end after 56 and 88, and the remaining 12 go into
    // cell 34. Cell 31's new peak of 24/1024 is below the 0.5 already there, so merging keeps 0.5.
    const std::vector<Case> cases {
        { "cell 31 was the last written: merged with its loud peak", 31, "1000", 100,
          { { 31, 0.5f }, { 32, peak (56) }, { 33, peak (88) }, { 34, peak (100) } }, 34 },
        { "cell 31 was not the last written: overwritten", 30, "1000", 100, { { 31, peak (24) }, { 34, peak (100) } }, 34 },
        { "stopped: goes on after the last cell", 34, "-1", 40, { { 35, peak (32) }, { 36, peak (40) } }, 36 },
        { "stopped with nothing written yet: from 0", -1, "-1", 33, { { 0, peak (32) }, { 1, peak (33) } }, 1 },
        { "garbage last cell: from 0", -7, "-1", 33, { { 0, peak (32) }, { 1, peak (33) } }, 1 },
        { "garbage last cell: from 0", std::numeric_limits<std::int64_t>::min(), "-1", 1, { { 0, peak (1) } }, 0 },
        { "garbage last cell: from 0", std::numeric_limits<std::int64_t>::max(), "-1", 1, { { 0, peak (1) } }, 0 },
        { "a position far along wraps around the envelope", -1, "1048576", 32, { { 32768, peak (32) } }, 32768 },
        { "a position beyond any session: goes on after the last cell", 34, "9223372036854775807", 40,
          { { 35, peak (32) }, { 36, peak (40) } }, 36 },
    };

    LinkTestBlocks blocks;
    ASSERT_EQ (peer (blocks.tag, { "claim", "5", "+", "claim", "6" }), "slot 0\nslot 1\n");
    RawBlock r (registryName (blocks.tag), w::registrySize);
    const auto e = w::registryEntry (0);
    // The envelope has 16384 places and the timeline goes on, so a cell is stored at its number
    // modulo 16384: cell 32768 is at place 0.
    const auto peakAt = [&] (std::int64_t cell) { return r.get<float> (e + w::peaks + (std::size_t) (cell % 16384) * 4); };

    for (const auto& c : cases)
    {
        // The cases share entry 0, so the last cell is set anew for each one and their order does
        // not matter.
        r.set<std::int64_t> (e + w::lastPeakCell, c.lastCellBefore);
        // 0.5 is louder than any peak in these cases, the highest being 100/1024. If it is still
        // there afterwards the cell was merged or not written; a smaller value shows that it was
        // overwritten.
        for (const auto& cell : c.cells)
            r.set<float> (e + w::peaks + (std::size_t) (cell.first % 16384) * 4, 0.5f);
        // Entry 1 follows entry 0 directly, so a write past the end of the envelope would change
        // this copy's counterpart in the block.
        const std::vector<unsigned char> otherEntries (r.bytes + w::registryEntry (1), r.bytes + w::registrySize);

        peer (blocks.tag, { "peaks", "0", c.start, std::to_string (c.n) });

        for (const auto& [cell, value] : c.cells)
            EXPECT_EQ (peakAt (cell), value) << c.what << ", cell " << cell;
        EXPECT_EQ (r.get<std::int64_t> (e + w::lastPeakCell), c.lastCellAfter) << c.what;
        EXPECT_TRUE (std::equal (otherEntries.begin(), otherEntries.end(), r.bytes + w::registryEntry (1))) << c.what;
    }
}

TEST (LinkRegistry, releasingTakesEffectOnlyWithTheOwnersToken)
{
    LinkTestBlocks blocks;
    ASSERT_EQ (peer (blocks.tag, { "claim", "5", "+", "name", "0", "1", "Mine" }), "slot 0\n");
    RawBlock r (registryName (blocks.tag), w::registrySize);
    const auto beat = r.get<std::int64_t> (w::registryEntry (0) + w::heartbeat);

    // Token 6 is not the owner's, so the entry must still belong to 5 afterwards; the same command
    // with 5 frees it.
    peer (blocks.tag, { "release", "0", "6" });
    EXPECT_EQ (r.get<std::int64_t> (w::registryEntry (0) + w::owner), 5);

    peer (blocks.tag, { "release", "0", "5" });
    EXPECT_EQ (r.get<std::int64_t> (w::registryEntry (0) + w::owner), 0);
    EXPECT_EQ (nameAt (r, 0), "Mine");   // nothing else is cleared
    EXPECT_EQ (r.get<std::int64_t> (w::registryEntry (0) + w::heartbeat), beat);
}

TEST (LinkRegistry, entryIndicesOutside0To23ChangeNothingInEitherBlock)
{
    LinkTestBlocks blocks;
    ASSERT_EQ (peer (blocks.tag, { "claim", "5", "+", "map" }), "slot 0\nmapped 1 1\n");
    RawBlock r (registryName (blocks.tag), w::registrySize);
    RawBlock p (prodName (blocks.tag), w::prodSize);
    ASSERT_TRUE (r.valid() && p.valid());
    // Both blocks are copied in full, because a bad index could land anywhere in them and not just
    // beside an entry.
    const std::vector<unsigned char> registryBefore (r.bytes, r.bytes + r.size);
    const std::vector<unsigned char> prodBefore (p.bytes, p.bytes + p.size);

    // The values are the first ones outside either end, one far outside and the two limits of a
    // 32-bit int, where computing an offset before checking the index could overflow.
    for (const char* slot : { "-1", "24", "1000", "-2147483648", "2147483647" })
        EXPECT_EQ (peer (blocks.tag, { "name", slot, "1", "Nowhere", "+", "beat", slot, "+", "peaks", slot, "0", "100",
                                       "+", "key", slot, "1", "2", "3", "+", "release", slot, "5", "+", "chord", slot, "5", "3", "4",
                                       "+", "power", slot, "5", "3", "0.5", "+", "settings", slot, "3", "+", "find", "Nowhere", slot }),
                   "none\nfound -1\n") << slot;

    // The commands used token 5, which owns entry 0. An index wrongly clamped to 0 would therefore
    // be accepted there and show up as a change.
    EXPECT_TRUE (std::equal (registryBefore.begin(), registryBefore.end(), r.bytes));
    EXPECT_TRUE (std::equal (prodBefore.begin(), prodBefore.end(), p.bytes));
}

namespace
{
    /** A program's whole output, standard error included, and its status; one that still runs
        after 20 s (blocked for good) is killed and reads 137. */
    std::pair<int, std::string> outputOf (std::vector<std::string> args)
    {
        // The shell joins standard error to standard output, then exec replaces it with the
        // program. The process that gets killed and whose status is read is thus the program
        // itself and not a shell around it.
        args.insert (args.begin(), { "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1" });
        Subprocess process (args);
        auto text = process.readAll (20000);
        // Killing comes before waiting so that wait() cannot block on a program that hangs.
        process.kill();
        return { process.wait(), text };
    }

    /** Where shm_open puts a block of that name. */
    std::string shmPath (const std::string& name) { return "/dev/shm" + name; }

    /** What another local user can put at a block's name before this user's plug-ins run. */
    struct Squatter
    {
        // This text is more than a label: squat() compares it to choose what to make. A changed
        // text must be changed there too, or the case falls through to an ordinary block.
        const char* what;
        const char* why;        // as the tool names the refusal
        bool regularFile;       // a block the test can look into afterwards
        bool needsRoot;         // making another user's file
        unsigned mode;
        int owner;              // -1: this user
    };

    bool squat (const Squatter& s, const std::string& name, std::size_t size)
    {
        if (std::string (s.what) == "a FIFO")
            return mkfifo (shmPath (name).c_str(), 0666) == 0;
        if (std::string (s.what) == "a folder")
            return mkdir (shmPath (name).c_str(), 0777) == 0;
        if (std::string (s.what) == "a link to a file of this user")
        {
            // The target is a block of the right size made by this user, so the link itself is
            // what has to be refused.
            RawBlock target (name + "target", size, true);
            return target.valid() && symlink (shmPath (name + "target").c_str(), shmPath (name).c_str()) == 0;
        }

        // O_EXCL makes the call fail if something already has the name, so the test cannot mistake
        // an older block for its own.
        const int fd = shm_open (name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;
        // The mode is set with fchmod because the one given at creation is reduced by the umask:
        // with a umask of 022, a requested 0666 would become 0644 and the case would test
        // something else.
        const bool made = ftruncate (fd, (off_t) size) == 0 && fchmod (fd, s.mode) == 0
                          && (s.owner < 0 || fchown (fd, (uid_t) s.owner, (gid_t) s.owner) == 0);
        close (fd);
        return made;
    }

    // Tries all the ways to remove what squat() can make. Those that do not fit return an error
    // without doing anything, and unlinking a symbolic link leaves its target, which therefore
    // needs a call of its own.
    void removeSquat (const std::string& name)
    {
        shm_unlink (name.c_str());
        rmdir (shmPath (name).c_str());
        shm_unlink ((name + "target").c_str());
    }
}

TEST (LinkRegistry, aBlockOfAnotherUserOrModeOrNoRegularFileAtTheNameIsNeverUsedAndTheToolSaysWhy)
{
    // Another local user creates the blocks first, to read the victim's tracks and steer their
    // beat module: the plug-in's link code and ardix-link refuse what they find, write nothing
    // into it, never block on it, and run without the links.
    const int nobody = 65534;
    const Squatter squatters[] {
        { "this user's block of mode 0666", "not of mode 0600", true, false, 0666, -1 },
        { "this user's block of mode 0644", "not of mode 0600", true, false, 0644, -1 },
        { "another user's block of mode 0666", "owned by another user", true, true, 0666, nobody },
        { "another user's block of mode 0600", "owned by another user", true, true, 0600, nobody },
        { "a FIFO", "not a regular file", false, false, 0, -1 },
        { "a folder", "not a regular file", false, false, 0, -1 },
        { "a link to a file of this user", "not a regular file", false, false, 0, -1 },
    };

    for (const auto& s : squatters)
    {
        SCOPED_TRACE (s.what);
        // Giving a file to another user takes root, so without it these cases are passed over and
        // the rest of the list still runs.
        if (s.needsRoot && geteuid() != 0)
        {
            std::cout << "skipped without root: " << s.what << '\n';
            continue;
        }

        LinkTestBlocks blocks;
        const auto registry = registryName (blocks.tag), production = prodName (blocks.tag);
        ASSERT_TRUE (squat (s, registry, w::registrySize) && squat (s, production, w::prodSize));
        if (s.regularFile)
        {
            RawBlock r (registry, w::registrySize);
            // The header is the one the link code writes itself, so a refusal cannot be put down
            // to a foreign magic.
            r.set<std::uint64_t> (0, 0x241524458ull);
            r.set<std::int64_t> (w::registryEntry (0) + w::owner, 555);
            r.set<std::int64_t> (w::registryEntry (0) + w::heartbeat, wallClockMs() + 60'000);
            setName (r, 0, "Bait");
        }

        // The commands must still run to their end with both blocks refused: no entry is won,
        // nothing is found and neither block is mapped. The name command for entry 0 is sent as
        // well, and the check below shows that "Bait" was not replaced by "Victim".
        EXPECT_EQ (peer (blocks.tag, { "claim", "77", "+", "name", "0", "1", "Victim", "+", "find", "Bait", "-1", "+", "map" }),
                   "slot -1\nfound -1\nmapped 0 0\n");

        if (s.regularFile)
        {
            RawBlock r (registry, w::registrySize);
            ASSERT_TRUE (r.valid());
            EXPECT_EQ (r.get<std::int64_t> (w::registryEntry (0) + w::owner), 555);
            EXPECT_EQ (nameAt (r, 0), "Bait");
            // Entry 0 already had an owner, so a claim that did use the block could have taken
            // entry 1.
            EXPECT_EQ (r.get<std::int64_t> (w::registryEntry (1) + w::owner), 0);
            RawBlock p (production, w::prodSize);
            // squat() left this block all zero, so any header written into it would show in these
            // first 8 bytes.
            EXPECT_EQ (p.get<std::uint64_t> (0), 0u) << "neither wiped nor initialised";
        }

        // "control" would write into a block and the other commands read from one; zero seconds
        // keeps it from staying attached if it were let in.
        for (const auto& command : std::vector<std::vector<std::string>> { { "list" }, { "peaks", "0", "0", "10" }, { "cells", "0", "0", "10" },
                                                                          { "control", "0", "--seconds", "0" } })
        {
            std::vector<std::string> args { linkTool(), "--test-tag", blocks.tag };
            args.insert (args.end(), command.begin(), command.end());
            const auto [status, output] = outputOf (args);
            // 1 is the tool's own failure status. A tool that blocked on the FIFO would be killed
            // after 20 s and read 137 instead.
            EXPECT_EQ (status, 1) << command[0] << ": " << output;
            EXPECT_NE (output.find (std::string ("is refused: ") + s.why), std::string::npos) << command[0] << ": " << output;
        }

        removeSquat (registry);
        removeSquat (production);
    }
}
