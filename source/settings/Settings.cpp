#include "Settings.h"
#include "FileTime.h"

#include <cstdlib>
#include <cstring>

namespace merok
{

namespace
{
    constexpr int lastTheme = 4;
    constexpr std::uint32_t langCheckIntervalMs = 250;

    /** The variable's value, or null when it is absent or empty (both count as not set). */
    const char* environmentValue (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr && *value != '\0' ? value : nullptr;
    }

    /** A leading decimal integer as atoi reads it, clamped to the theme ids. strtol saturates
        where atoi would overflow, so a huge number still means the last theme. */
    int themeFromText (const char* text)
    {
        return (int) juce::jlimit (0L, (long) lastTheme, std::strtol (text, nullptr, 10));
    }

    /** The value as an integer, clamped to the theme ids. Clamped before it is narrowed to an
        int, so that a number beyond the int range (1e300 or 4294967298 in a hand-edited file)
        still means the last theme rather than whatever the cast makes of it. */
    int themeFromVar (const juce::var& value)
    {
        if (value.isDouble())
            return (int) juce::jlimit (0.0, (double) lastTheme, (double) value);

        return (int) juce::jlimit ((juce::int64) 0, (juce::int64) lastTheme, (juce::int64) value);
    }

    juce::var readFile()
    {
        return juce::JSON::parse (Settings::file());
    }
}

juce::File Settings::file()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Ardix")
        .getChildFile ("settings.json");
}

Settings::LangCache& Settings::langCache()
{
    static LangCache cache;
    return cache;
}

int Settings::theme()
{
    if (const char* text = environmentValue ("ARDIX_THEME"))
        return themeFromText (text);

    return themeFromVar (readFile().getProperty ("theme", 0));
}

bool Settings::french()
{
    if (const char* text = environmentValue ("ARDIX_LANG"))
        return std::strcmp (text, "fr") == 0;

    auto& cache = langCache();
    const auto now = juce::Time::getMillisecondCounter();

    if (cache.value.load() >= 0 && now - cache.lastCheckMs.load() < langCheckIntervalMs)
        return cache.value.load() == 1;

    cache.lastCheckMs.store (now);
    const auto fileTime = modificationTimeMs (file());

    if (cache.value.load() >= 0 && fileTime == cache.fileTimeMs.load())
        return cache.value.load() == 1;

    const bool isFrench = readFile().getProperty ("lang", "en").toString() == "fr";
    cache.fileTimeMs.store (fileTime);
    cache.value.store (isFrench ? 1 : 0);
    return isFrench;
}

void Settings::set (const juce::String& key, const juce::var& value)
{
    const auto target = file();
    target.getParentDirectory().createDirectory();

    // Work on a copy of what the file holds now, so keys another plug-in wrote are kept.
    const auto old = readFile();
    juce::DynamicObject::Ptr object = old.getDynamicObject() != nullptr ? old.getDynamicObject()->clone()
                                                                        : juce::DynamicObject::Ptr (new juce::DynamicObject());
    object->setProperty (key, value);

    // replaceWithText writes a temporary file beside the target and moves it over the old one.
    target.replaceWithText (juce::JSON::toString (juce::var (object.get()), false, 15), false, false, "\r\n");

    langCache().fileTimeMs.store (modificationTimeMs (target));
}

} // namespace merok
