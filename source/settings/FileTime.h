#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace merok
{

/** The file's modification time in milliseconds since 1970 (seconds × 1000 + nanoseconds
    / 1 000 000), straight from the file system; 0 when the path is empty or cannot be examined. */
std::int64_t modificationTimeMs (const juce::File& file);

} // namespace merok
