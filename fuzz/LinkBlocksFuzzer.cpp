// Fuzzes what reads the suite links against blocks that another process filled: the plug-in's
// registry and production-link operations, and ardix-link's listings. Each input lays bytes over
// one entry of each block (its fields, name, key, peaks, production header and cells), at a wall
// clock it chooses, then runs every operation on them. [single thread]

#include "link/ProductionLink.h"
#include "link/Registry.h"
#include "link/SharedBlock.h"
#include "link/WallClock.h"

#include "CellDump.h"
#include "RegistryListing.h"
#include "SettingsText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace
{
    std::int64_t fuzzedNow = 0;
    std::int64_t fuzzedClock() noexcept { return fuzzedNow; }

    /** Lays the next bytes of the input over [begin, begin + size); what the input lacks stays. */
    void overlay (void* begin, std::size_t size, FuzzedDataProvider& in)
    {
        const auto bytes = in.ConsumeBytes<unsigned char> (in.ConsumeIntegralInRange<std::size_t> (0, size));
        if (! bytes.empty())
            std::memcpy (begin, bytes.data(), bytes.size());
    }

    /** The bytes as a string, as the plug-in only ever has them: well-formed UTF-8 (a juce::String
        must hold that), else their hexadecimal digits. */
    juce::String stringOf (const char* bytes, std::size_t size)
    {
        return juce::CharPointer_UTF8::isValidString (bytes, (int) size) ? juce::String::fromUTF8 (bytes, (int) size)
                                                                          : juce::String::toHexString (bytes, (int) size);
    }

    /** A heartbeat near the clock (live, stale, or on the 3 s edge), or any 64-bit value. */
    std::int64_t heartbeatNear (std::int64_t now, FuzzedDataProvider& in)
    {
        return in.ConsumeBool() ? (std::int64_t) ((std::uint64_t) now - (std::uint64_t) in.ConsumeIntegralInRange<std::int64_t> (-5000, 5000))
                                : in.ConsumeIntegral<std::int64_t>();
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Blocks of this run alone, removed at exit.
    merok::link::useTestBlocks ("fz" + std::to_string (getpid() % 1000000) + ".");
    merok::link::useClockForTests (fuzzedClock);
    std::atexit (merok::link::removeTestBlocks);

    if (merok::link::registryBlock() == nullptr || merok::link::prod::productionBlock() == nullptr)
        std::abort();   // nothing to fuzz without the blocks

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace merok::link;
    FuzzedDataProvider in (data, size);

    fuzzedNow = in.ConsumeBool() ? 1'750'000'000'000 + in.ConsumeIntegralInRange<std::int64_t> (0, 1'000'000)
                                 : in.ConsumeIntegral<std::int64_t>();
    const int slot = in.ConsumeIntegralInRange (-1, entryCount);
    const int at = juce::jlimit (0, entryCount - 1, slot);
    const auto token = in.ConsumeIntegral<std::int64_t>();
    const auto position = in.ConsumeIntegral<std::int64_t>();
    const auto from = in.ConsumeIntegral<std::int64_t>();
    const auto to = in.ConsumeBool() ? (std::int64_t) ((std::uint64_t) from + (std::uint64_t) in.ConsumeIntegralInRange<std::int64_t> (-2, 40))
                                     : in.ConsumeIntegral<std::int64_t>();

    // What another process left in the registry entry.
    auto& entry = registryBlock()->entries[at];
    entry.heartbeat.store (heartbeatNear (fuzzedNow, in));
    overlay (&entry.owner, offsetof (RegistryEntry, peaks) - offsetof (RegistryEntry, owner), in);
    overlay (&entry.keyCode, sizeof (RegistryEntry) - offsetof (RegistryEntry, keyCode), in);
    overlay (&entry.peaks[std::min<std::uint64_t> ((std::uint64_t) position / peakCellSamples % peakCellCount, peakCellCount - 16)], 64, in);

    // ... and in the production entry: parties, settings, and the cells around the position.
    auto& prodEntry = prod::productionBlock()->entries[at];
    overlay (&prodEntry.owner, offsetof (prod::Entry, controllerHeartbeat), in);
    prodEntry.controllerHeartbeat.store (heartbeatNear (fuzzedNow, in));
    overlay (&prodEntry.settingsSeq, offsetof (prod::Entry, cells) - offsetof (prod::Entry, settingsSeq), in);
    const auto cell = position / prod::cellSamples;
    for (int back = 0; back <= prod::settingsLookBack && in.remaining_bytes() > 0; back += in.ConsumeIntegralInRange (1, 8))
        overlay (&prodEntry.cells[(std::uint64_t) (cell - back) % prod::cellCount], sizeof (prod::Cell), in);

    const auto name = stringOf (entry.name, strnlen (entry.name, nameBytes));
    const auto text = in.ConsumeRandomLengthString (200);

    // The plug-in, as owner of an entry among these.
    const int claimed = claimSlot (token);
    setName (claimed, stringOf (text.data(), text.size()), in.ConsumeIntegral<int>());
    findByName (name, slot);
    heartbeat (slot);
    float samples[70];
    for (auto& s : samples)
        s = in.ConsumeFloatingPoint<float>();
    pushPeaks (slot, position, samples, in.ConsumeIntegralInRange (0, 70));
    writeKey (slot, in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>(), in.ConsumeIntegral<int>());
    holdsSlot (slot, token);

    prod::own (slot, token);
    prod::writeChordCell (slot, token, cell, in.ConsumeIntegral<int>());
    prod::writePowerCell (slot, token, cell, in.ConsumeFloatingPoint<float>());
    prod::readSettings (slot, in.ConsumeBool() ? -1 : cell);
    prod::controllerAge (slot);
    releaseSlot (claimed, token);

    // ardix-link looking at the same blocks.
    std::ostringstream out;
    ardix::linktool::listRegistry (*registryBlock(), fuzzedNow, true, out, out);
    ardix::linktool::listPeaks (entry, from, to, out, out);
    ardix::linktool::dumpCells (prodEntry, fuzzedNow, from, to, out, out);
    ardix::linktool::parseSettings (text);
    return 0;
}
