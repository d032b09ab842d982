#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ardix::test
{

/** Byte offsets and sizes of the two blocks as the suite's wire format gives them, written out
    here independently of the plug-in's structs so that the tests check those. */
namespace wire
{
    constexpr std::size_t registrySize = 1575368;
    constexpr std::size_t registryStride = 65640;
    constexpr std::size_t heartbeat = 0, owner = 8, lastPeakCell = 16, kind = 24, name = 28, peaks = 92,
                          keyCode = 65628, keyConfidence = 65632, tuningCents = 65636;
    constexpr std::size_t registryEntry (int i) { return 8 + (std::size_t) i * registryStride; }

    constexpr std::size_t prodSize = 15730760;
    constexpr std::size_t prodStride = 655448;
    constexpr std::size_t prodOwner = 0, ownerHeartbeat = 8, controller = 16, controllerHeartbeat = 24,
                          settingsSeq = 32, current = 40, cells = 88, cellSize = 80;
    constexpr std::size_t powerStamp = 0, chordStamp = 8, settingsStamp = 16, power = 24, chord = 28, cellSettings = 32;
    constexpr std::size_t prodEntry (int i) { return 8 + (std::size_t) i * prodStride; }
    constexpr std::size_t prodCell (int i, std::int64_t cell) { return prodEntry (i) + cells + (std::size_t) (cell % 8192) * cellSize; }
}

/** Names of the two blocks of a test tag: "/" + tag + "ArdixLink_v2_" (or "ArdixProd_v4_") + uid. */
std::string registryName (const std::string& tag);
std::string prodName (const std::string& tag);

/** A tag that no other test, run or session uses: "p<pid>x<n>.". */
std::string freshTag();

/** Makes the link code of this process use blocks of its own (before any link operation);
    merok::link::removeTestBlocks removes them. */
void useOwnLinkBlocksInThisProcess();

/** Both blocks of a fresh tag, for peers in other processes; removed when this object goes. */
struct LinkTestBlocks
{
    LinkTestBlocks();
    ~LinkTestBlocks();
    const std::string tag;
};

/** An existing block mapped read-write as raw bytes, as another program sees it. */
class RawBlock
{
public:
    /** Maps the block of that name; `create` makes it (zero-filled) when absent. */
    RawBlock (const std::string& name, std::size_t size, bool create = false);
    ~RawBlock();

    bool valid() const { return bytes != nullptr; }

    template <typename T>
    T get (std::size_t offset) const
    {
        T value;
        std::memcpy (&value, bytes + offset, sizeof (T));
        return value;
    }

    template <typename T>
    void set (std::size_t offset, T value)
    {
        std::memcpy (bytes + offset, &value, sizeof (T));
    }

    std::string text (std::size_t offset, std::size_t length) const { return std::string ((const char*) bytes + offset, length); }

    unsigned char* bytes = nullptr;
    const std::size_t size;
};

/** The ardix_link_peer and ardix-link programs built beside the tests. */
std::string peerProgram();
std::string linkTool();

/** Runs ardix_link_peer on the blocks of `tag` (its wall clock fixed at `clockMs` when not 0)
    with the commands, and returns its output; an exit status other than 0 fails the test. */
std::string peer (const std::string& tag, const std::vector<std::string>& commands, std::int64_t clockMs = 0);

/** Wall-clock milliseconds, as the links count them. */
std::int64_t wallClockMs();

} // namespace ardix::test
