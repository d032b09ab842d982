#pragma once

#include "Log.h"

namespace ardix::diag
{

/** Records, once per process, each suite link whose block was refused because of what another
    program put at its name: the event "LINK_REFUSED", text "<block name>: <why>", x the owner's
    user id (-1 unknown), y the mode bits written as octal digits (666). Does nothing for blocks
    that are mapped or not yet tried. [host thread, at prepare: after the blocks are mapped] */
void reportRefusedLinksOnce (Log& log, long long id);

} // namespace ardix::diag
