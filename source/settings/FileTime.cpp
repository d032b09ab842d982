/*
 * Reads a modification time through stat, with 0 standing for failure.
 */
#include "FileTime.h"

#include <sys/stat.h>

namespace merok
{

std::int64_t modificationTimeMs (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return 0;

    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
        return 0;

   #if JUCE_MAC || JUCE_IOS
    const auto& time = info.st_mtimespec;
   #else
    const auto& time = info.st_mtim;
   #endif

    // Seconds are widened before multiplying, so a 32-bit time_t cannot overflow; 5 s and
    // 7,900,000 ns give 5007.
    return (std::int64_t) time.tv_sec * 1000 + (std::int64_t) time.tv_nsec / 1000000;
}

} // namespace merok
