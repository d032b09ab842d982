#pragma once

#include <cstdint>

namespace merok::ui
{

/** Looks at the suite settings file for a theme chosen in another plug-in. When the file's
    modification time moved since the last look in this process and its theme differs from
    themeId(), stores it, re-applies the palette and bumps themeVersion(). A file that cannot
    be examined counts as time 0, so nothing happens until it exists.
    [message thread] The last-seen time is process-wide, like the theme itself. */
void pollTheme();

/** The file time pollTheme() saw last (0 at start). */
std::int64_t& lastSeenSettingsTime();

} // namespace merok::ui
