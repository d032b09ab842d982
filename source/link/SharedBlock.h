#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace merok::link
{

/** What it takes to map one of the suite's per-user blocks. */
struct BlockSpec
{
    const char* baseName;          // "ArdixLink_v2_": the user id follows
    std::size_t size;
    std::uint32_t magic;
    std::uint32_t version;
    void (*initialise) (void* block);   // brings bytes 8.. to the fresh state; the header follows
};

/** The block's shared-memory name: "/" + test tag + base name + the real user id. */
std::string blockName (const char* baseName, const std::string& testTag);

/** Why a block found at its name is not used. Any local user can create a file at the name
    before this user does: a block that another user owns, that another mode than 0600 opens to
    other users, or that is no regular file (a FIFO would block the opener) is never used. */
enum class Refusal
{
    none,
    cannotOpen,           // it exists, but this user may not open it (another user's, mode 0600)
    notARegularFile,
    ownedByAnotherUser,
    notMode0600
};

/** What was found at a block's name when it was refused. */
struct RefusedBlock
{
    Refusal why = Refusal::none;
    long long ownerUid = -1;   // -1 when the file could not be looked at
    unsigned mode = 0;         // permission bits, e.g. 0666
};

/** Opens the block named `name` for the access in `openFlags` (O_RDONLY or O_RDWR) without ever
    blocking, and returns the descriptor if it is a regular file of this user with mode 0600;
    otherwise -1, with the refusal in `refused` (why stays none when nothing is at the name, in
    which case errno tells). [not the audio thread] */
int openOwnBlock (const std::string& name, int openFlags, RefusedBlock& refused) noexcept;

/** A short English phrase for a refusal: "owned by another user". */
const char* describeRefusal (Refusal why) noexcept;

/** Maps the block read-write, creating it (mode 0600) when it does not exist, and wipes it when
    it carries another magic. Returns nullptr when it cannot be created, opened, sized or mapped,
    or when what is at its name is refused (see Refusal; refusalOf tells). Never removes the
    block, except one that it created and could not size. [not the audio thread: it may wait up
    to a quarter of a second for another process that is creating the block] */
void* mapSharedBlock (const BlockSpec& format) noexcept;

/** What this process found at the name of the block with `baseName` when it refused to map it;
    why is none when it mapped the block, had no reason to refuse, or has not tried yet.
    [any thread, wait-free] */
RefusedBlock refusalOf (const char* baseName) noexcept;

/** Maps the pages of [begin, begin + bytes) of a block writable now, without changing a byte,
    so that the audio thread's first write to each page does not stop for a page fault. Where the
    system cannot do it (before Linux 5.14, macOS), does nothing. [message thread: it may take
    a millisecond] */
void prefaultForWriting (void* begin, std::size_t bytes) noexcept;

/** Makes this process use blocks named with `tag` in front of the base name, so that a test
    never touches a real session's blocks. Letters, digits, '.', '-' and '_' only, at most 12.
    Must come before the first link operation; returns false (and changes nothing) otherwise.
    Tests and the debugging tool's explicit option only: the plug-in never calls it. */
bool useTestBlocks (const std::string& tag);

/** Makes this process run without the suite links: every link operation then does nothing.
    For offline tools, which must not show up as a track in the sibling plug-ins. Must come before
    the first link operation; returns false (and changes nothing) otherwise. */
bool keepLinksOff() noexcept;

/** Entry `slot` of the block that `mappedBlock()` returns, or null when the slot is outside the
    block's entries or the block is not mapped; the block is not asked for a slot out of range.
    [any thread, wait-free once the block is mapped] */
template <typename MappedBlock>
auto entryAt (int slot, MappedBlock&& mappedBlock) noexcept -> decltype (&mappedBlock()->entries[0])
{
    using Block = std::remove_pointer_t<decltype (mappedBlock())>;
    if (slot < 0 || slot >= (int) std::extent_v<decltype (Block::entries)>)
        return nullptr;

    auto* block = mappedBlock();
    return block != nullptr ? &block->entries[slot] : nullptr;
}

/** The tag set by useTestBlocks, empty for the real blocks. */
const std::string& testBlockTag() noexcept;

/** Removes both blocks of this process's test tag; without a tag, nothing (never the real blocks). */
void removeTestBlocks() noexcept;

} // namespace merok::link
