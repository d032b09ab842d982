/*
 * Maps a named shared-memory block with read access only and keeps the reason as text when that
 * fails. The constructor does all the work and leaves either a mapping or a message for problem().
 * magic(), version() and as() read through the mapping without testing it, so a caller must find
 * problem() empty first.
 */
#include "ReadOnlyBlock.h"

#include "link/SharedBlock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ardix::linktool
{

ReadOnlyBlock::ReadOnlyBlock (const std::string& name, std::size_t blockSize) : size (blockSize)
{
    // What another user may have put at the name is refused as the plug-in refuses it, and a
    // FIFO there must not leave the tool waiting for a writer.
    merok::link::RefusedBlock refused;
    const int fd = merok::link::openOwnBlock (name, O_RDONLY, refused);
    if (fd < 0)
    {
        // A refusal carries its own reason; errno is consulted only for the other failures below.
        if (refused.why != merok::link::Refusal::none)
        {
            whyNot = name + " is refused: " + merok::link::describeRefusal (refused.why);
            if (refused.ownerUid >= 0)
            {
                char details[64];
                std::snprintf (details, sizeof (details), " (owner uid %lld, mode %04o)", refused.ownerUid, refused.mode);
                whyNot += details;
            }
            whyNot += "; the plug-ins run without this link";
            return;
        }
        absent = errno == ENOENT;
        whyNot = "no block " + name + " (" + std::strerror (errno) + ")";
        return;
    }

    struct stat info {};
    // Touching pages past the end of a short object raises SIGBUS, so the size is checked before
    // mapping.
    if (fstat (fd, &info) != 0 || (std::size_t) info.st_size < size)
        whyNot = name + " is smaller than " + std::to_string (size) + " bytes";
    else if (auto* p = mmap (nullptr, size, PROT_READ, MAP_SHARED, fd, 0); p != MAP_FAILED)
        data = p;
    else
        whyNot = "cannot map " + name + " (" + std::strerror (errno) + ")";

    // The mapping outlives the descriptor, so it is closed on success and failure alike.
    close (fd);
}

ReadOnlyBlock::~ReadOnlyBlock()
{
    if (data != nullptr)
        munmap (const_cast<void*> (data), size);
}

std::uint32_t ReadOnlyBlock::magic() const
{
    std::uint32_t value = 0;
    std::memcpy (&value, data, 4);
    return value;
}

std::uint32_t ReadOnlyBlock::version() const
{
    std::uint32_t value = 0;
    std::memcpy (&value, static_cast<const char*> (data) + 4, 4);
    return value;
}

} // namespace ardix::linktool
