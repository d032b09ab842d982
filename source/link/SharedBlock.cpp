#include "SharedBlock.h"
#include "ProductionLayout.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace merok::link
{

namespace
{
    std::string& tagStorage()
    {
        static std::string tag;
        return tag;
    }

    std::atomic<bool> anyBlockMapped { false };
    std::atomic<bool> linksOff { false };

    // A process that creates a block sizes it and writes its header a moment after creating it.
    // Another process opening it in that moment waits for it rather than giving up on the links
    // for its whole life (size still 0) or wiping a block that is being set up (header still 0).
    constexpr auto creatorGrace = std::chrono::milliseconds (250);
    constexpr auto pollInterval = std::chrono::milliseconds (2);

    template <typename Ready>
    bool waitUntil (Ready ready)
    {
        const auto deadline = std::chrono::steady_clock::now() + creatorGrace;
        while (! ready())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for (pollInterval);
        }
        return true;
    }

    // One record per block of the suite, written once by the mapping, read by the reports.
    struct RefusalRecord
    {
        std::atomic<int> why { (int) Refusal::none };
        std::atomic<long long> ownerUid { -1 };
        std::atomic<unsigned> mode { 0 };
    };

    RefusalRecord* refusalRecord (const char* baseName) noexcept
    {
        static RefusalRecord registry, production;
        if (std::strcmp (baseName, registryBaseName) == 0)
            return &registry;
        if (std::strcmp (baseName, prod::baseName) == 0)
            return &production;
        return nullptr;
    }

    void recordRefusal (const char* baseName, const RefusedBlock& refused) noexcept
    {
        if (auto* record = refusalRecord (baseName))
        {
            record->ownerUid.store (refused.ownerUid);
            record->mode.store (refused.mode);
            record->why.store ((int) refused.why);
        }
    }

    bool waitForSize (int fd, std::size_t size)
    {
        bool statFailed = false;
        const bool sized = waitUntil ([&]
        {
            struct stat info {};
            statFailed = fstat (fd, &info) != 0;
            return statFailed || (std::size_t) info.st_size >= size;
        });
        return sized && ! statFailed;
    }
}

std::string blockName (const char* baseName, const std::string& testTag)
{
    return "/" + testTag + baseName + std::to_string (getuid());
}

bool useTestBlocks (const std::string& tag)
{
    if (anyBlockMapped.load() || tag.size() > 12)
        return false;

    for (const char c : tag)
        if (! (std::isalnum ((unsigned char) c) || c == '.' || c == '-' || c == '_'))
            return false;

    tagStorage() = tag;
    return true;
}

bool keepLinksOff() noexcept
{
    if (anyBlockMapped.load())
        return false;

    linksOff.store (true);
    return true;
}

const std::string& testBlockTag() noexcept
{
    return tagStorage();
}

void removeTestBlocks() noexcept
{
    const auto& tag = testBlockTag();
    if (tag.empty())
        return;

    for (const char* base : { registryBaseName, prod::baseName })
        shm_unlink (blockName (base, tag).c_str());
}

void prefaultForWriting (void* begin, std::size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    if (begin == nullptr || bytes == 0)
        return;
    const auto page = (std::uintptr_t) ::sysconf (_SC_PAGESIZE);
    const auto first = (std::uintptr_t) begin & ~(page - 1);
    const auto end = (std::uintptr_t) begin + bytes;
    ::madvise ((void*) first, end - first, MADV_POPULATE_WRITE);
#else
    (void) begin;
    (void) bytes;
#endif
}

const char* describeRefusal (Refusal why) noexcept
{
    switch (why)
    {
        case Refusal::none:               return "usable";
        case Refusal::cannotOpen:         return "not open to this user";
        case Refusal::notARegularFile:    return "not a regular file";
        case Refusal::ownedByAnotherUser: return "owned by another user";
        case Refusal::notMode0600:        return "not of mode 0600";
    }
    return "refused";
}

int openOwnBlock (const std::string& name, int openFlags, RefusedBlock& refused) noexcept
{
    refused = {};

    // Non-blocking: opening a FIFO for reading would wait for a writer for ever.
    const int fd = shm_open (name.c_str(), openFlags | O_NONBLOCK, 0600);
    if (fd < 0)
    {
        if (errno == EACCES)
            refused.why = Refusal::cannotOpen;
        else if (errno == EISDIR || errno == EINVAL || errno == ELOOP || errno == ENXIO)
            refused.why = Refusal::notARegularFile;   // a folder (EINVAL from glibc), a link or a socket at the name
        return -1;
    }

    struct stat info {};
    if (fstat (fd, &info) != 0)
    {
        const int error = errno;
        close (fd);
        refused.why = Refusal::cannotOpen;
        errno = error;
        return -1;
    }

    refused.ownerUid = (long long) info.st_uid;
    refused.mode = (unsigned) (info.st_mode & 07777);

    if (! S_ISREG (info.st_mode))
        refused.why = Refusal::notARegularFile;
    else if (info.st_uid != geteuid())
        refused.why = Refusal::ownedByAnotherUser;
    else if ((info.st_mode & 07777) != 0600)
        refused.why = Refusal::notMode0600;

    if (refused.why != Refusal::none)
    {
        close (fd);
        return -1;
    }

    const int flags = fcntl (fd, F_GETFL);
    if (flags != -1)
        fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

RefusedBlock refusalOf (const char* baseName) noexcept
{
    RefusedBlock refused;
    if (const auto* record = refusalRecord (baseName))
    {
        refused.why = (Refusal) record->why.load();
        refused.ownerUid = record->ownerUid.load();
        refused.mode = record->mode.load();
    }
    return refused;
}

void* mapSharedBlock (const BlockSpec& format) noexcept
{
    anyBlockMapped.store (true);

    if (linksOff.load())
        return nullptr;

    try
    {
        const auto name = blockName (format.baseName, testBlockTag());
        bool created = true;
        int fd = shm_open (name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);

        if (fd >= 0)
        {
            // 0600 whatever the process's umask: the block is the user's and never another's.
            if (fchmod (fd, 0600) != 0 || ftruncate (fd, (off_t) format.size) != 0)
            {
                close (fd);
                shm_unlink (name.c_str());
                return nullptr;
            }
        }
        else
        {
            if (errno != EEXIST)
                return nullptr;

            // Whatever is at the name may have been put there by another local user, to read
            // this user's tracks or steer their audio: only the user's own block is used.
            created = false;
            RefusedBlock refused;
            fd = openOwnBlock (name, O_RDWR, refused);
            if (fd < 0)
            {
                recordRefusal (format.baseName, refused);
                return nullptr;
            }

            if (! waitForSize (fd, format.size))
            {
                close (fd);
                return nullptr;
            }
        }

        void* block = mmap (nullptr, format.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close (fd);
        if (block == MAP_FAILED)
            return nullptr;

        auto& header = *static_cast<std::atomic<std::uint64_t>*> (block);
        static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

        if (! created)
            waitUntil ([&] { return header.load() != 0; });

        if (created || (std::uint32_t) header.load() != format.magic)
        {
            format.initialise (block);
            // Magic in the low half, version in the high half: little-endian bytes 0..3 and 4..7.
            header.store ((std::uint64_t) format.magic | ((std::uint64_t) format.version << 32));
        }

        return block;
    }
    catch (...)
    {
        return nullptr;   // the name could not be built: no links for this process
    }
}

} // namespace merok::link
