#include "RegistryListing.h"

#include "Text.h"
#include "link/Registry.h"
#include "link/WallClock.h"

#include <algorithm>

namespace ardix::linktool
{

using namespace merok::link;

void listRegistryHeader (std::ostream& out)
{
    out << "entry\tstate\tage_ms\tkind\tname\tkey\tkey_code\tconfidence\ttuning_cents\tlast_peak_cell\towner\n";
}

int listRegistry (const RegistryBlock& block, std::int64_t now, bool includeFree, std::ostream& out, std::ostream& notes)
{
    listRegistryHeader (out);
    int live = 0;

    for (int i = 0; i < entryCount; ++i)
    {
        const auto& e = block.entries[i];
        const auto owner = e.owner.load();
        if (owner == 0 && ! includeFree)
            continue;

        // A free entry holds whatever its last owner left: only its state is meaningful.
        if (owner == 0)
        {
            out << i << "\tfree\t-\t-\t-\t-\t-\t-\t-\t-\tnone\n";
            continue;
        }

        const auto age = ageMs (now, e.heartbeat.load());
        const char* state = heartbeatIsLive (age) ? "live" : "stale";
        live += heartbeatIsLive (age) ? 1 : 0;
        const int key = e.keyCode.load();

        out << i << '\t' << state << '\t' << age << '\t' << e.kind.load() << '\t'
            << printableName (e.name, sizeof (e.name)) << '\t' << keyName (key) << '\t' << key << '\t'
            << format ("%.4f", e.keyConfidence.load()) << '\t' << format ("%.2f", e.tuningCents.load()) << '\t'
            << e.lastPeakCell.load() << '\t' << tokenText (owner) << '\n';
    }

    // A track that loads now gets no entry: it plays, but the siblings cannot list it.
    out.flush();   // the table before the remark, where both go to one place
    if (live == entryCount)
        notes << "ardix-link: all " << entryCount << " entries are live: an instance started now runs without one\n";
    return live;
}

void listPeaks (const RegistryEntry& entry, std::int64_t from, std::int64_t to, std::ostream& out, std::ostream& notes)
{
    out << "cell\tposition\tpeak\n";

    // Another process writes lastPeakCell: any value is possible, so every step is checked.
    const auto last = entry.lastPeakCell.load();
    if (last < 0)
    {
        notes << "ardix-link: no peaks written yet\n";
        return;
    }

    // The envelope holds the newest 16384 cells; older ones have been overwritten.
    const auto oldest = last - (std::int64_t) (peakCellCount - 1);
    const auto first = std::max ({ from, oldest, std::int64_t (0) });
    const auto final = std::min (to, last);

    if (first > final)
    {
        notes << "ardix-link: the envelope holds cells " << std::max (oldest, std::int64_t (0)) << ".." << last
            << " now: the cells asked for are " << (to < oldest ? "overwritten" : "not written yet") << '\n';
        return;
    }

    for (std::int64_t i = 0, count = final - first; i <= count; ++i)
    {
        const auto cell = first + i;
        std::int64_t position = 0;
        const bool fits = ! __builtin_mul_overflow (cell, (std::int64_t) peakCellSamples, &position);
        out << cell << '\t' << (fits ? std::to_string (position) : std::string ("-")) << '\t'
            << format ("%.9g", entry.peaks[cell & (peakCellCount - 1)]) << '\n';
    }
}

} // namespace ardix::linktool
