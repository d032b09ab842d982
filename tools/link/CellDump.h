#pragma once

#include "link/ProductionLayout.h"

#include <cstdint>
#include <ostream>

namespace ardix::linktool
{

/** An entry of the production link: its parties and current settings on `notes`, then one
    tab-separated line per timeline cell from..to (8192 cells at most): the chord, the power and its
    loudness in LUFS (-0.691 + 10 log10 power), and the controller's settings for the cell. A field
    whose stamp does not name the cell is shown as "-". */
void dumpCells (const merok::link::prod::Entry& entry, std::int64_t now, std::int64_t from, std::int64_t to, std::ostream& out,
                std::ostream& notes);

} // namespace ardix::linktool
