#pragma once

#include "link/RegistryLayout.h"

#include <cstdint>
#include <ostream>

namespace ardix::linktool
{

/** The registry's entries as tab-separated lines under a header line: entry, live or stale with
    the heartbeat's age, kind, name, key, confidence, tuning, last peak cell, owner. Free entries
    only when asked. When all 24 are live, a comment line (#) says that a further instance runs
    without an entry. */
void listRegistry (const merok::link::RegistryBlock& block, std::int64_t now, bool includeFree, std::ostream& out);

/** An entry's peak envelope over 32-sample cells from..to, within the 16384 cells it holds. */
void listPeaks (const merok::link::RegistryEntry& entry, std::int64_t from, std::int64_t to, std::ostream& out);

} // namespace ardix::linktool
