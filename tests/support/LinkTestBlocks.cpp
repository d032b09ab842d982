/*
 * Gives tests shared-memory blocks under tagged names. The tag becomes part of both names, peer
 * hands the same tag to another process, and RawBlock maps a block by name so that a test can read
 * or change its bytes. LinkTestBlocks unlinks both names when it goes.
 */
#include "LinkTestBlocks.h"

#include "Subprocess.h"
#include "link/SharedBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ardix::test
{

std::string registryName (const std::string& tag)
{
    return "/" + tag + "ArdixLink_v2_" + std::to_string (getuid());
}

std::string prodName (const std::string& tag)
{
    return "/" + tag + "ArdixProd_v4_" + std::to_string (getuid());
}

std::string freshTag()
{
    // The process id separates concurrent runs, the counter the calls within one: the second call
    // in process 412 gives "p412x2.".
    static std::atomic<int> counter { 0 };
    return "p" + std::to_string (getpid()) + "x" + std::to_string (++counter) + ".";
}

void useOwnLinkBlocksInThisProcess()
{
    merok::link::useTestBlocks ("u" + std::to_string (getpid()) + ".");
}

LinkTestBlocks::LinkTestBlocks() : tag (freshTag()) {}

LinkTestBlocks::~LinkTestBlocks()
{
    // Unlinking removes just the name; a process that still maps the block keeps its memory until
    // it unmaps it.
    shm_unlink (registryName (tag).c_str());
    shm_unlink (prodName (tag).c_str());
}

RawBlock::RawBlock (const std::string& name, std::size_t blockSize, bool create) : size (blockSize)
{
    const int fd = shm_open (name.c_str(), O_RDWR | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return;

    // A failed ftruncate or mmap leaves bytes null, which valid() reports.
    if (! create || ftruncate (fd, (off_t) size) == 0)
        if (auto* p = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0); p != MAP_FAILED)
            bytes = static_cast<unsigned char*> (p);

    // The mapping stays usable after its descriptor is closed.
    close (fd);
}

RawBlock::~RawBlock()
{
    if (bytes != nullptr)
        munmap (bytes, size);
}

std::string peerProgram() { return ARDIX_LINK_PEER; }
std::string linkTool() { return ARDIX_LINK_TOOL; }

std::string peer (const std::string& tag, const std::vector<std::string>& commands, std::int64_t clockMs)
{
    std::vector<std::string> args { peerProgram(), tag };
    if (clockMs != 0)
        args.insert (args.end(), { "--clock", std::to_string (clockMs) });
    args.insert (args.end(), commands.begin(), commands.end());

    int status = -1;
    auto output = run (args, &status);
    // The failure message reads the first command, so commands must not be empty.
    EXPECT_EQ (status, 0) << "ardix_link_peer " << commands.front();
    return output;
}

std::int64_t wallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (system_clock::now().time_since_epoch()).count();
}

} // namespace ardix::test
