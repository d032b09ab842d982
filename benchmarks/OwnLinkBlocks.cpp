// The processors of these benchmarks claim entries in the suite links: the benchmark process uses
// blocks of its own, never those of a session running on this machine, and removes them at the end.

#include "link/SharedBlock.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
    [[maybe_unused]] const bool ownBlocks = []
    {
        merok::link::useTestBlocks ("b" + std::to_string (getpid()) + ".");
        std::atexit (merok::link::removeTestBlocks);
        return true;
    }();
}
