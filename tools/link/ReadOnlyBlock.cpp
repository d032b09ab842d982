#include "ReadOnlyBlock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ardix::linktool
{

ReadOnlyBlock::ReadOnlyBlock (const std::string& name, std::size_t blockSize) : size (blockSize)
{
    const int fd = shm_open (name.c_str(), O_RDONLY, 0);
    if (fd < 0)
    {
        absent = errno == ENOENT;
        whyNot = "no block " + name + " (" + std::strerror (errno) + ")";
        return;
    }

    struct stat info {};
    if (fstat (fd, &info) != 0 || (std::size_t) info.st_size < size)
        whyNot = name + " is smaller than " + std::to_string (size) + " bytes";
    else if (auto* p = mmap (nullptr, size, PROT_READ, MAP_SHARED, fd, 0); p != MAP_FAILED)
        data = p;
    else
        whyNot = "cannot map " + name + " (" + std::strerror (errno) + ")";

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
