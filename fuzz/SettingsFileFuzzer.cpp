// Fuzzes the suite settings file as another plug-in or a person may have left it: theme and
// language read from it, then a key written back over it. [message thread]

#include "settings/Settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The settings file of a home folder of this run alone; the overrides would hide the file.
    static const auto home = juce::File::createTempFile ("home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("ARDIX_THEME");
    unsetenv ("ARDIX_LANG");
    std::atexit ([] { home.deleteRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = merok::Settings::file();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    const int theme = merok::Settings::theme();
    if (theme < 0 || theme > 4)
        std::abort();

    merok::Settings::langCache().value.store (-1);   // read the file again, not the cache
    merok::Settings::french();
    merok::Settings::set ("theme", theme);
    return 0;
}
