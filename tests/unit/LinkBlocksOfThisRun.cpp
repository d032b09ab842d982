// Every run of the unit tests works on shared-memory blocks of its own, never on the blocks of a
// real session of the user: the processors prepared by the tests claim entries there.

#include "LinkTestBlocks.h"
#include "link/SharedBlock.h"

#include <gtest/gtest.h>

namespace
{
    struct LinkBlocksOfThisRun final : ::testing::Environment
    {
        LinkBlocksOfThisRun() { ardix::test::useOwnLinkBlocksInThisProcess(); }
        void TearDown() override { merok::link::removeTestBlocks(); }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new LinkBlocksOfThisRun());
}
