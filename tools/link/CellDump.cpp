/*
 * Prints a link entry as text: the parties and current settings go to the notes, then one
 * tab-separated row per cell to the output. It takes no lock, so values can change during the
 * dump. A cell's field is shown only if its stamp matches before and after the read, and a dash
 * stands for one that doesn't.
 */
#include "CellDump.h"

#include "SettingsText.h"
#include "Text.h"
#include "link/WallClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ardix::linktool
{

using namespace merok::link;
using namespace merok::link::prod;

namespace
{
    /** The field if its stamp names the cell before and after reading it. */
    template <typename Read>
    auto stamped (const std::atomic<std::int64_t>& stamp, std::int64_t cell, Read read) -> std::optional<decltype (read())>
    {
        // Cells a whole ring apart share a slot, so another number here means the slot holds
        // another cell.
        if (stamp.load (std::memory_order_acquire) != cell)
            return std::nullopt;

        const auto value = read();
        // Keeps the second look at the stamp from moving ahead of the read of the value.
        std::atomic_thread_fence (std::memory_order_acquire);
        if (stamp.load (std::memory_order_relaxed) != cell)
            return std::nullopt;
        return value;
    }

    /** A party's token and the age of its heartbeat; no age without a party. */
    std::string partyText (std::int64_t token, std::int64_t now, std::int64_t heartbeat)
    {
        return tokenText (token) + " heartbeat_age_ms " + (token != 0 ? std::to_string (ageMs (now, heartbeat)) : "-");
    }
}

void dumpCells (const Entry& entry, std::int64_t now, std::int64_t from, std::int64_t to, std::ostream& out, std::ostream& notes)
{
    const auto seq = entry.settingsSeq.load();
    Settings current;
    std::memcpy (&current, &entry.current, sizeof (current));

    // The settings are printed only if seq is even and unchanged since the copy: 6 then 8, or 7,
    // gives "being written".
    notes << "ardix-link: owner " << partyText (entry.owner.load(), now, entry.ownerHeartbeat.load()) << '\n'
          << "ardix-link: controller " << partyText (entry.controller.load(), now, entry.controllerHeartbeat.load()) << '\n'
          << "ardix-link: current seq " << seq << ' ' << ((seq & 1) != 0 || seq != entry.settingsSeq.load() ? "being written" : settingsText (current)) << '\n';
    out << "cell\tposition\tchord\tchord_code\tpower\tlufs\tsettings\n";

    // At most one ring of cells, counted so that no sum can overflow near the largest cell number.
    from = std::max<std::int64_t> (from, 0);
    if (to < from)
        return;
    // The last offset, not the number of rows: 10 to 12 gives 2 and prints three rows.
    const auto count = std::min<std::int64_t> (to - from, cellCount - 1);

    for (std::int64_t i = 0; i <= count; ++i)
    {
        const auto c = from + i;
        std::int64_t position = 0;
        // A position too large for 64 bits prints as a dash.
        const bool fits = ! __builtin_mul_overflow (c, (std::int64_t) cellSamples, &position);
        // The mask works as a modulo only while cellCount is a power of two.
        const auto& cell = entry.cells[c & (cellCount - 1)];
        const auto chord = stamped (cell.chordStamp, c, [&] { return cell.chord.load(); });
        const auto power = stamped (cell.powerStamp, c, [&] { return cell.power.load(); });
        const auto settings = stamped (cell.settingsStamp, c, [&]
        {
            Settings copy;
            std::memcpy (&copy, &cell.settings, sizeof (copy));
            return copy;
        });

        // A power of 0.01 gives -20.691 LUFS; zero gives minus infinity.
        out << c << '\t' << (fits ? std::to_string (position) : std::string ("-")) << '\t'
            << (chord ? chordName (*chord) : "-") << '\t' << (chord ? std::to_string (*chord) : "-") << '\t'
            << (power ? format ("%.9g", *power) : "-") << '\t'
            << (power ? format ("%.3f", -0.691 + 10.0 * std::log10 ((double) *power)) : "-") << '\t'
            << (settings ? settingsText (*settings) : "-") << '\n';
    }
}

} // namespace ardix::linktool
