#include "RegistryListing.h"

#include "Text.h"
#include "link/WallClock.h"

#include <algorithm>

namespace ardix::linktool
{

using namespace merok::link;

void listRegistry (const RegistryBlock& block, std::int64_t now, bool includeFree, std::ostream& out)
{
    out << "entry\tstate\tage_ms\tkind\tname\tkey\tkey_code\tconfidence\ttuning_cents\tlast_peak_cell\towner\n";
    int live = 0;

    for (int i = 0; i < entryCount; ++i)
    {
        const auto& e = block.entries[i];
        const auto owner = e.owner.load();
        const auto age = ageMs (now, e.heartbeat.load());
        live += owner != 0 && age < staleAfterMs ? 1 : 0;
        if (owner == 0 && ! includeFree)
            continue;

        const char* state = owner == 0 ? "free" : age < staleAfterMs ? "live" : "stale";
        const int key = e.keyCode.load();

        out << i << '\t' << state << '\t' << age << '\t' << e.kind.load() << '\t'
            << printableName (e.name, sizeof (e.name)) << '\t' << keyName (key) << '\t' << key << '\t'
            << format ("%.4f", e.keyConfidence.load()) << '\t' << format ("%.2f", e.tuningCents.load()) << '\t'
            << e.lastPeakCell.load() << '\t' << tokenText (owner) << '\n';
    }

    // A track that loads now gets no entry: it plays, but the siblings cannot list it.
    if (live == entryCount)
        out << "# all " << entryCount << " entries are live: an instance started now runs without one\n";
}

void listPeaks (const RegistryEntry& entry, std::int64_t from, std::int64_t to, std::ostream& out)
{
    out << "cell\tposition\tpeak\n";

    const auto last = entry.lastPeakCell.load();
    if (last < 0)
        return;

    // The envelope holds the newest 16384 cells; older ones have been overwritten.
    from = std::max ({ from, last - (peakCellCount - 1), std::int64_t (0) });
    to = std::min (to, last);

    // Counted from `from`: `to` may be the last 64-bit cell, past which no cell can step.
    for (std::int64_t i = 0; from <= to && i <= to - from; ++i)
    {
        const auto cell = from + i;
        out << cell << '\t' << positionText (cell, peakCellSamples) << '\t'
            << format ("%.9g", entry.peaks[cell & (peakCellCount - 1)]) << '\n';
    }
}

} // namespace ardix::linktool
