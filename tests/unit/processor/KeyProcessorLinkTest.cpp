// The real KeyProcessor writing the two links while other processes read them: ardix-link
// lists the registry and dumps the cells, as a person debugging a session would.

#include "AllocationCount.h"
#include "LinkTestBlocks.h"
#include "PlayHeads.h"
#include "ReferenceLoudness.h"
#include "Subprocess.h"
#include "TestAudio.h"
#include "link/ProductionLink.h"
#include "link/Registry.h"
#include "link/SharedBlock.h"
#include "processor/ChordCells.h"
#include "processor/KeyProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

using namespace ardix::test;
namespace w = ardix::test::wire;
using merok::KeyProcessor;
constexpr std::int64_t prodCell = merok::link::prod::cellSamples;

namespace
{
    juce::AudioPlayHead::PositionInfo at (juce::int64 samples, bool playing = true)
    {
        return transportAt (samples, 44100.0, playing);
    }

    /** The blocks this test process's processors write into. */
    std::string ownRegistry() { return registryName (merok::link::testBlockTag()); }
    std::string ownProd() { return prodName (merok::link::testBlockTag()); }

    /** Tab-separated lines of ardix-link's output, by their first field; comment lines skipped. */
    std::map<std::string, std::vector<std::string>> rowsByFirstField (const std::string& text)
    {
        std::map<std::string, std::vector<std::string>> rows;
        std::istringstream in (text);
        for (std::string line; std::getline (in, line);)
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> fields;
            std::istringstream cells (line);
            for (std::string f; std::getline (cells, f, '\t');)
                fields.push_back (f);
            rows[fields[0]] = fields;
        }
        return rows;
    }

    std::string linkTool (const std::vector<std::string>& command)
    {
        std::vector<std::string> args { ardix::test::linkTool(), "--test-tag", merok::link::testBlockTag() };
        args.insert (args.end(), command.begin(), command.end());
        int status = -1;
        auto output = run (args, &status);
        EXPECT_EQ (status, 0) << command.front();
        return output;
    }

    /** D major, I IV V I twice in block chords over a bass, 8 bars at 120 bpm. */
    std::vector<Part> dMajorProgression()
    {
        const int chords[4][3] { { 62, 66, 69 }, { 67, 71, 74 }, { 69, 73, 76 }, { 62, 66, 69 } };
        Part piano { 0, {} }, bass { 32, {}, 1 };
        for (int bar = 0; bar < 8; ++bar)
        {
            for (int note : chords[bar % 4])
                piano.notes.push_back ({ bar * 4.0, 4.0, note, 80 });
            bass.notes.push_back ({ bar * 4.0, 2.0, chords[bar % 4][0] - 24, 90 });
            bass.notes.push_back ({ bar * 4.0 + 2.0, 2.0, chords[bar % 4][0] - 24, 80 });
        }
        return { piano, bass };
    }

    /** Copies of both blocks of this process, put back when the test ends. */
    struct BlocksPutBackAfterwards
    {
        ~BlocksPutBackAfterwards()
        {
            std::copy (registryCopy.begin(), registryCopy.end(), registry.bytes);
            std::copy (prodCopy.begin(), prodCopy.end(), prod.bytes);
        }
        const bool mapped = merok::link::registryBlock() != nullptr && merok::link::prod::productionBlock() != nullptr;
        RawBlock registry { ownRegistry(), w::registrySize };
        RawBlock prod { ownProd(), w::prodSize };
        const std::vector<unsigned char> registryCopy { registry.bytes, registry.bytes + registry.size };
        const std::vector<unsigned char> prodCopy { prod.bytes, prod.bytes + prod.size };
    };

    /** Whether two copies of a block agree everywhere but in the `skipped` bytes from `from`. */
    bool sameOutside (const std::vector<unsigned char>& before, const unsigned char* now, std::size_t from, std::size_t skipped)
    {
        return std::equal (before.begin(), before.begin() + (long) from, now)
            && std::equal (before.begin() + (long) (from + skipped), before.end(), now + from + skipped);
    }
}

TEST (KeyProcessorLinks, anotherProcessSeesTheEntryLiveWithItsNameKeyEnvelopeAndCells)
{
    TempFolder temp;
    const auto mono = renderMidi (dMajorProgression(), 120.0, temp.folder, "links-d-major");
    ASSERT_FALSE (mono.empty()) << "fluidsynth could not render the music";
    const std::size_t blocks = mono.size() / 512;
    const auto end = (std::int64_t) (blocks * 512);

    // Different channels, so that the envelope (their mean) and the meter (both) see each: on
    // the right the music four bars (one turn of the progression) later, at half level, so that
    // both play the same chords and no cell is silent on both sides. (A copy played backwards
    // made a D chord fading under a G swelling up: no chord a listener would name.)
    constexpr std::size_t fourBars = 4 * 88200;
    std::vector<float> left (mono.begin(), mono.begin() + end), right ((size_t) end);
    for (std::size_t i = fourBars; i < right.size(); ++i)
        right[i] = 0.5f * mono[i - fourBars];

    KeyProcessor p;
    FakePlayHead head;
    p.setPlayHead (&head);
    juce::AudioProcessor::TrackProperties track;
    track.name = "Keys";
    p.updateTrackProperties (track);
    p.prepareToPlay (44100.0, 512);
    ASSERT_GE (p.linkSlot(), 0);
    const auto slot = std::to_string (p.linkSlot());

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    std::vector<int> chordOfBlock;
    std::unique_ptr<Subprocess> readerMeanwhile;

    int allocations = 0;

    for (std::size_t b = 0; b < blocks; ++b)
    {
        head.position = at ((juce::int64) (b * 512));
        block.copyFrom (0, 0, left.data() + b * 512, 512);
        block.copyFrom (1, 0, right.data() + b * 512, 512);
        {
            const AllocationCount count;
            p.processBlock (block, midi);
            allocations += count.count();
        }
        p.harmonyTracker().analyseWaitingFrame();
        chordOfBlock.push_back (p.published().chordCode);

        if (b == blocks / 2)   // another process reads while the audio goes on
            readerMeanwhile = std::make_unique<Subprocess> (std::vector<std::string> { ardix::test::linkTool(), "--test-tag", merok::link::testBlockTag(), "list" });
    }
    juce::AudioBuffer<float> nothing (2, 0);
    p.processBlock (nothing, midi);   // a block of no samples still beats
    EXPECT_EQ (allocations, 0) << "the audio thread allocated while filing into the links";

    const auto seenMeanwhile = rowsByFirstField (readerMeanwhile->readAll());
    ASSERT_EQ (seenMeanwhile.count (slot), 1u);
    EXPECT_EQ (seenMeanwhile.at (slot)[1], "live");

    // The registry entry: live, named after the track, with the key the processor published.
    const auto listed = rowsByFirstField (linkTool ({ "list" }));
    ASSERT_EQ (listed.count (slot), 1u);
    const auto& entry = listed.at (slot);
    EXPECT_EQ (entry[1], "live");
    EXPECT_EQ (entry[3], "1");
    EXPECT_EQ (entry[4], "Keys \xc2\xb7 Key");
    EXPECT_EQ (p.published().keyCode, 2);
    EXPECT_EQ (entry[6], "2");
    EXPECT_EQ (entry[5], "D major");
    EXPECT_EQ (std::stof (entry[7]), std::round (p.published().keyConfidence * 1e4f) / 1e4f);
    EXPECT_EQ (entry[9], std::to_string (end / 32 - 1));

    // The envelope: the mean of the channels' peak per 32 samples, for the newest 16384 cells.
    const auto lastPeakCell = end / 32 - 1;
    const auto peaks = rowsByFirstField (linkTool ({ "peaks", slot, "0", std::to_string (lastPeakCell) }));
    ASSERT_EQ (peaks.size(), 16384u + 1);   // and the header
    for (auto cell = lastPeakCell - 16383; cell <= lastPeakCell; ++cell)
    {
        float expected = 0.0f;
        for (auto i = cell * 32; i < cell * 32 + 32; ++i)
            expected = std::max (expected, std::abs ((left[(size_t) i] + right[(size_t) i]) * 0.5f));
        ASSERT_EQ (std::stof (peaks.at (std::to_string (cell))[2]), expected) << "cell " << cell;
    }

    // The production cells: the chord filed where its audio was played, chordLatency earlier;
    // the loudness of every whole cell but the last, as libebur128 measures it.
    const auto latency = p.chordLatency();
    EXPECT_EQ (latency, 8704);
    std::map<std::int64_t, int> expectedChord;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        const auto from = (std::int64_t) (b * 512) - latency, to = from + 512;   // the audio the chord was found in
        for (std::int64_t c = std::max<std::int64_t> (0, from) / prodCell; c * prodCell < to; ++c)
            expectedChord[c] = chordOfBlock[b];
    }

    const auto lastCell = end / prodCell - 1;
    const auto cells = rowsByFirstField (linkTool ({ "cells", slot, "0", std::to_string (lastCell + 5) }));
    const auto reference = referenceCellLoudness (left, right, 44100.0);
    ASSERT_GT (reference.size(), 200u);

    for (std::int64_t c = 0; c <= lastCell + 5; ++c)
    {
        const auto& row = cells.at (std::to_string (c));
        const auto chord = expectedChord.find (c);
        EXPECT_EQ (row[3], chord != expectedChord.end() ? std::to_string (chord->second) : "-") << "chord of cell " << c;

        if (c >= lastCell)
            EXPECT_EQ (row[5], "-") << "cell " << c << " is not whole yet";
        else if ((std::size_t) c < reference.size() && std::isfinite (reference[(size_t) c]))
            EXPECT_NEAR (std::stod (row[5]), reference[(size_t) c], 0.05) << "loudness of cell " << c;
        else
            EXPECT_TRUE (std::isfinite (std::stod (row[5]))) << "loudness of cell " << c;
    }

    // And those are the music's chords: three quarters into each bar, that bar's triad.
    const char* chordOfBar[] { "D", "G", "A", "D", "D", "G", "A", "D" };
    for (int bar = 0; bar < 8; ++bar)
        EXPECT_EQ (cells.at (std::to_string ((bar * 88200 + 66150) / prodCell))[2], chordOfBar[bar]) << "bar " << bar;

    p.setPlayHead (nullptr);
}

TEST (KeyProcessorLinks, anInstanceWhoseEntryWasTakenOverStopsWritingThereAndTakesAnotherOverAtPrepare)
{
    KeyProcessor p;
    FakePlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (44100.0, 512);
    const int slot = p.linkSlot();
    ASSERT_GE (slot, 0);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    block.setSample (0, 100, 0.5f);
    juce::MidiBuffer midi;
    const auto play = [&] (int fromBlock, int count)
    {
        for (int b = fromBlock; b < fromBlock + count; ++b)
        {
            head.position = at (b * 512);
            p.processBlock (block, midi);
        }
    };
    play (0, 50);

    // The host stalled for 3 s and another instance took the entry over.
    RawBlock registry (ownRegistry(), w::registrySize);
    RawBlock prod (ownProd(), w::prodSize);
    registry.set<std::int64_t> (w::registryEntry (slot) + w::owner, 999);
    prod.set<std::int64_t> (w::prodEntry (slot) + w::prodOwner, 999);
    const std::vector<unsigned char> registryEntry (registry.bytes + w::registryEntry (slot), registry.bytes + w::registryEntry (slot + 1));
    const std::vector<unsigned char> prodEntry (prod.bytes + w::prodEntry (slot), prod.bytes + w::prodEntry (slot + 1));

    play (50, 100);
    EXPECT_TRUE (std::equal (registryEntry.begin(), registryEntry.end(), registry.bytes + w::registryEntry (slot)));
    EXPECT_TRUE (std::equal (prodEntry.begin(), prodEntry.end(), prod.bytes + w::prodEntry (slot)));

    p.prepareToPlay (44100.0, 512);
    ASSERT_GE (p.linkSlot(), 0);
    EXPECT_NE (p.linkSlot(), slot);
    EXPECT_EQ (registry.get<std::int64_t> (w::registryEntry (p.linkSlot()) + w::owner), p.linkToken);
    EXPECT_EQ (registry.text (w::registryEntry (p.linkSlot()) + w::name, 6), std::string ("Key ") + std::to_string (slot + 1) + '\0');
    // Taken over at prepare, before any block: clearing its 8192 cells is no work for the audio thread.
    EXPECT_EQ (prod.get<std::int64_t> (w::prodEntry (p.linkSlot()) + w::prodOwner), p.linkToken);

    registry.set<std::int64_t> (w::registryEntry (slot) + w::owner, 0);
    p.setPlayHead (nullptr);
}

TEST (KeyProcessorLinks, theTrackNameIsPublishedAndDestructionFreesOnlyAnEntryStillOwned)
{
    RawBlock* registry = nullptr;
    int slot = -1;
    {
        KeyProcessor p;
        p.prepareToPlay (44100.0, 512);
        slot = p.linkSlot();
        ASSERT_GE (slot, 0);
        registry = new RawBlock (ownRegistry(), w::registrySize);

        juce::AudioProcessor::TrackProperties track;
        track.name = "Bass";
        p.updateTrackProperties (track);
        EXPECT_EQ (registry->text (w::registryEntry (slot) + w::name, 12), std::string ("Bass \xc2\xb7 Key\0", 12));
    }
    EXPECT_EQ (registry->get<std::int64_t> (w::registryEntry (slot) + w::owner), 0);

    {
        KeyProcessor p;
        p.prepareToPlay (44100.0, 512);
        slot = p.linkSlot();
        registry->set<std::int64_t> (w::registryEntry (slot) + w::owner, 4242);   // taken over meanwhile
    }
    EXPECT_EQ (registry->get<std::int64_t> (w::registryEntry (slot) + w::owner), 4242);
    registry->set<std::int64_t> (w::registryEntry (slot) + w::owner, 0);
    delete registry;
}

TEST (KeyProcessorLinks, garbageLeftInTheBlocksByAnotherProcessNeverMakesItWriteOutsideItsEntry)
{
    BlocksPutBackAfterwards putBack;
    ASSERT_TRUE (putBack.mapped && putBack.registry.valid() && putBack.prod.valid());
    peer (merok::link::testBlockTag(), { "garbage", "7" });

    KeyProcessor p;
    FakePlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (44100.0, 512);
    const int slot = p.linkSlot();
    ASSERT_GE (slot, 0) << "the garbage left no stale entry to claim";

    auto& registry = putBack.registry;
    auto& prod = putBack.prod;
    const std::vector<unsigned char> registryBefore (registry.bytes, registry.bytes + registry.size);
    const std::vector<unsigned char> prodBefore (prod.bytes, prod.bytes + prod.size);

    juce::Random random (3);
    juce::AudioBuffer<float> block (2, 700);
    juce::MidiBuffer midi;
    const std::int64_t positions[] { 0, 700, 1400, 100000, 512, std::int64_t (1) << 40, -5000, 3, 4194304 - 100 };
    const std::int64_t garbageCells[] { std::numeric_limits<std::int64_t>::min(), -100000, std::numeric_limits<std::int64_t>::max(), std::int64_t (1) << 58 };

    for (int round = 0; round < 40; ++round)
    {
        // Another process keeps scribbling over this instance's own words.
        registry.set<std::int64_t> (w::registryEntry (slot) + w::lastPeakCell, garbageCells[round % 4]);
        prod.set<std::int64_t> (w::prodEntry (slot) + w::controller, random.nextInt64());
        prod.set<float> (w::prodEntry (slot) + w::current, std::numeric_limits<float>::quiet_NaN());

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        head.position = at (positions[round % 9] + round, round % 5 != 4);
        p.processBlock (block, midi);
    }

    EXPECT_TRUE (sameOutside (registryBefore, registry.bytes, w::registryEntry (slot), w::registryStride));
    EXPECT_TRUE (sameOutside (prodBefore, prod.bytes, w::prodEntry (slot), w::prodStride));

    // The debugging tool and a reading peer go through the garbage without harm.
    linkTool ({ "list", "--all" });
    for (int entry = 0; entry < 24; ++entry)
    {
        linkTool ({ "peaks", std::to_string (entry), "0", "100000000" });
        linkTool ({ "cells", std::to_string (entry), "0", "9000" });
    }
    prod.set<std::int64_t> (w::prodEntry (slot) + w::controller, 5);
    prod.set<std::int64_t> (w::prodEntry (slot) + w::controllerHeartbeat, wallClockMs());
    prod.set<std::int64_t> (w::prodEntry (slot) + w::settingsSeq, 2);
    EXPECT_EQ (peer (merok::link::testBlockTag(), { "settings", std::to_string (slot), "-1" }).rfind ("settings nan ", 0), 0u);

    p.setPlayHead (nullptr);
}

TEST (KeyProcessorLinks, chordCellsLagTheTimelineByTheChordLatency)
{
    // Playing from 0 in 512-sample blocks at 44.1 kHz: nothing is filed until the position passes
    // 19661; then each block files the cells its audio of 19661 samples earlier fell in.
    struct Case { std::int64_t blockStart; int n; std::int64_t first, last; };
    const Case cases[] {
        { 18944, 512, 0, -1 },       // its audio ends at -205: before the timeline's start
        { 19456, 512, 0, 0 },        // samples -205..306
        { 19968, 512, 0, 1 },        // 307..818
        { 100000, 4096, 156, 164 },  // 80339..84434
    };
    for (const auto& c : cases)
    {
        const auto span = merok::chordCellSpan (c.blockStart, c.n, 19661, prodCell);
        EXPECT_EQ (span.first, c.first) << c.blockStart;
        EXPECT_EQ (span.last, c.last) << c.blockStart;
    }
}

TEST (KeyProcessorLinks, anInstanceWithoutAnEntryClaimsOneAgainOnItsTimerKeepingItsName)
{
    // An entry lost while the host stalled, a registry wiped by another process, or none free
    // at prepare: while its host runs it, the instance gets an entry back on its timer, under
    // the name it had, and files its cells there.
    BlocksPutBackAfterwards putBack;
    ASSERT_TRUE (putBack.mapped && putBack.registry.valid() && putBack.prod.valid());
    auto& registry = putBack.registry;
    auto& prod = putBack.prod;

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    FakePlayHead head;
    juce::int64 position = 0;
    const auto playThenTick = [&] (KeyProcessor& p)
    {
        for (int b = 0; b < 4; ++b, position += 512)
        {
            head.position = at (position);
            p.processBlock (block, midi);
        }
        p.timerCallback();
    };
    const auto nameAt = [&] (int slot) { return std::string (registry.text (w::registryEntry (slot) + w::name, 64).c_str()); };
    const auto holds = [&] (const KeyProcessor& p, int slot)
    {
        return slot >= 0 && registry.get<std::int64_t> (w::registryEntry (slot) + w::owner) == p.linkToken;
    };

    {
        KeyProcessor p;
        p.setPlayHead (&head);
        p.prepareToPlay (44100.0, 512);
        juce::AudioProcessor::TrackProperties track;
        track.name = "Lead";
        p.updateTrackProperties (track);
        const int first = p.linkSlot();
        ASSERT_TRUE (holds (p, first));

        // Taken over by another instance while the host stalled. A tick with no block since the
        // last one claims nothing: a host that no longer runs the instance would not keep it.
        registry.set<std::int64_t> (w::registryEntry (first) + w::owner, 999);
        registry.set<std::int64_t> (w::registryEntry (first) + w::heartbeat, wallClockMs() + 500);
        playThenTick (p);
        const int second = p.linkSlot();
        ASSERT_TRUE (holds (p, second));
        EXPECT_NE (second, first);
        EXPECT_EQ (nameAt (second), "Lead \xc2\xb7 Key");
        EXPECT_EQ (prod.get<std::int64_t> (w::prodEntry (second) + w::prodOwner), p.linkToken);
        registry.set<std::int64_t> (w::registryEntry (first) + w::owner, 0);

        // Another process found a changed header byte and wiped the registry.
        registry.set<std::uint8_t> (3, 0x99);
        peer (merok::link::testBlockTag(), { "map" });
        ASSERT_EQ (registry.get<std::int64_t> (w::registryEntry (second) + w::owner), 0) << "wiped";
        p.timerCallback();
        EXPECT_FALSE (holds (p, p.linkSlot())) << "no block since the last tick";
        playThenTick (p);
        ASSERT_TRUE (holds (p, p.linkSlot()));
        EXPECT_EQ (nameAt (p.linkSlot()), "Lead \xc2\xb7 Key");
        p.setPlayHead (nullptr);
    }

    // All 24 entries live when it was prepared: it runs without one until one goes stale.
    for (int i = 0; i < 24; ++i)
    {
        registry.set<std::int64_t> (w::registryEntry (i) + w::owner, 5000 + i);
        registry.set<std::int64_t> (w::registryEntry (i) + w::heartbeat, wallClockMs() + 2000);
    }
    KeyProcessor late;
    late.setPlayHead (&head);
    late.prepareToPlay (44100.0, 512);
    EXPECT_EQ (late.linkSlot(), -1);
    playThenTick (late);
    EXPECT_EQ (late.linkSlot(), -1);

    registry.set<std::int64_t> (w::registryEntry (17) + w::heartbeat, wallClockMs() - 3000);
    playThenTick (late);
    EXPECT_EQ (late.linkSlot(), 17);
    EXPECT_TRUE (holds (late, 17));
    EXPECT_EQ (nameAt (17), "Key 0");
    late.setPlayHead (nullptr);
}
