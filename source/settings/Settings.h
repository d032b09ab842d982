#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace merok
{

/** The preferences every plug-in of the suite shares for one user: the colour theme and the
    interface language, in "Ardix/settings.json" of the user's application-data folder.
    Every instance in every host process reads and writes that one file.

    Threads: [message thread] only. The language cache is process-wide; its fields are
    separate atomic words and the check-read-store sequence of french() takes no lock. */
struct Settings
{
    /** The language as last seen; shared by every instance in the process. */
    struct LangCache
    {
        std::atomic<std::int32_t> value { -1 };       // -1 not read yet, 0 English, 1 French
        std::atomic<std::uint32_t> lastCheckMs { 0 }; // millisecond counter at the last look at the file
        std::atomic<std::int64_t> fileTimeMs { 0 };   // file time at the last read or write, 0 when unknown

        static_assert (std::atomic<std::int32_t>::is_always_lock_free
                       && std::atomic<std::uint32_t>::is_always_lock_free
                       && std::atomic<std::int64_t>::is_always_lock_free);
    };

    /** The suite theme, 0..4: `ARDIX_THEME` when set, else the file (0 when absent or unreadable).
        Reads the file on every call: callers keep the result. */
    static int theme();

    /** True for French: `ARDIX_LANG` == "fr" when set, else the file's "lang" == "fr".
        Looks at the file at most every 250 ms and re-reads it only when its time moved. */
    static bool french();

    /** Read-modify-write of the whole file: other plug-ins' keys keep their place, a new key
        goes last. Records the new file time in the language cache; its value is left alone,
        so a language change stores the new value right after. */
    static void set (const juce::String& key, const juce::var& value);

    static LangCache& langCache();

    /** The settings file; rebuilt on every call. */
    static juce::File file();
};

} // namespace merok
