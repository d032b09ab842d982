#pragma once

#include "link/ProductionLayout.h"

#include <optional>
#include <string>

namespace ardix::linktool
{

using merok::link::prod::Settings;

/** Settings that leave the beat module neutral, with `active` set: what a controller starts from. */
Settings neutralSettings();

/** "highPassHz=120,active=1": field names as in the block, over the neutral settings. Numbers
    are taken as written, nan and inf included. None when a field or a number is not understood. */
std::optional<Settings> parseSettings (const std::string& text);

/** The same form, every field written. */
std::string settingsText (const Settings& settings);

} // namespace ardix::linktool
