/*
 * Holds the shared theme values as function-local statics and fetches the saved id when it is
 * first needed.
 */
#include "ThemeState.h"
#include "Settings.h"

namespace merok::ui
{

int& themeId()
{
    static int id = -1;
    return id;
}

int& themeVersion()
{
    static int version = 0;
    return version;
}

bool& softTheme()
{
    static bool on = false;
    return on;
}

int loadedThemeId()
{
    auto& id = themeId();

    if (id < 0)
        id = Settings::theme();

    return id;
}

} // namespace merok::ui
