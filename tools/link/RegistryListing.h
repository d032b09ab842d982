#pragma once

#include "link/RegistryLayout.h"

#include <cstdint>
#include <ostream>

namespace ardix::linktool
{

/** The header line of the registry's listing. */
void listRegistryHeader (std::ostream& out);

/** The registry's entries as tab-separated lines under a header line: entry, live or stale with
    the heartbeat's age, kind, name, key, confidence, tuning, last peak cell, owner. Free entries
    only when asked. Remarks go to `notes`, so that `out` stays a table. Returns the live entries. */
int listRegistry (const merok::link::RegistryBlock& block, std::int64_t now, bool includeFree, std::ostream& out, std::ostream& notes);

/** An entry's peak envelope over 32-sample cells from..to, within the 16384 cells it holds;
    why there is none goes to `notes`. */
void listPeaks (const merok::link::RegistryEntry& entry, std::int64_t from, std::int64_t to, std::ostream& out, std::ostream& notes);

} // namespace ardix::linktool
