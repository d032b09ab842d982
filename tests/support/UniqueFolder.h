#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace ardix::test
{

/** Creates a new empty folder in the temporary directory, named PREFIX-XXXXXX. mkdtemp picks
    and creates the name in one step, so test processes running side by side (ctest -j) never
    share a folder, as they could with a check-then-create name. */
inline juce::File makeUniqueFolder (const char* prefix)
{
    auto pattern = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()
                    + "/" + prefix + "-XXXXXX").toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (pattern);
}

} // namespace ardix::test
