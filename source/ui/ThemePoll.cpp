/*
 * Compares the settings file's time with the one kept, and reads the theme only when they differ.
 */
#include "ThemePoll.h"

#include "settings/FileTime.h"
#include "settings/Settings.h"
#include "settings/ThemePalette.h"

namespace merok::ui
{

std::int64_t& lastSeenSettingsTime()
{
    static std::int64_t time = 0;
    return time;
}

void pollTheme()
{
    const auto time = modificationTimeMs (Settings::file());
    auto& lastSeen = lastSeenSettingsTime();

    if (time == lastSeen)
        return;

    // Stored before the theme is compared, so a change to another setting is examined once.
    lastSeen = time;
    const int theme = Settings::theme();

    if (theme != themeId())
        switchTheme (theme);
}

} // namespace merok::ui
