/*
 * Converts controller settings to and from "name=value,..." text. One table ties each name to its
 * member, and both directions walk it, so a field added there is parsed and written alike. Parsing
 * starts from the neutral settings and replaces only the fields that are named.
 */
#include "SettingsText.h"

#include "Text.h"

#include <cstdlib>
#include <sstream>

namespace ardix::linktool
{

namespace
{
    // Exactly one of `real` and `whole` is set. Both loops test `real` and otherwise use `whole`
    // unchecked, so an entry with neither would dereference a null member pointer.
    struct Field
    {
        const char* name;
        float Settings::* real;
        std::int32_t Settings::* whole;
    };

    const Field fields[] {
        { "highPassHz", &Settings::highPassHz, nullptr },
        { "lowPassHz", &Settings::lowPassHz, nullptr },
        { "presence", &Settings::presence, nullptr },
        { "duckDepthDb", &Settings::duckDepthDb, nullptr },
        { "duckPeriod", &Settings::duckPeriod, nullptr },
        { "duckShape", &Settings::duckShape, nullptr },
        { "duckStereoOffset", &Settings::duckStereoOffset, nullptr },
        { "active", nullptr, &Settings::active },
        { "dipsAmount", &Settings::dipsAmount, nullptr },
        { "bellHz", &Settings::bellHz, nullptr },
        { "bellDb", &Settings::bellDb, nullptr },
    };
}

Settings neutralSettings()
{
    // Values go by position, in the order Settings declares its members; reordering them there
    // would shift these silently.
    return { 20.0f, 20000.0f, 0.0f, 0.0f, 0.5f, 0.85f, 0.0f, 1, 0.0f, 400.0f, 0.0f, 0 };
}

std::optional<Settings> parseSettings (const std::string& text)
{
    auto settings = neutralSettings();
    std::istringstream items (text);
    std::string item;

    // Empty text yields no items and so the plain neutral settings. A name given twice keeps its
    // last value.
    while (std::getline (items, item, ','))
    {
        const auto equals = item.find ('=');
        if (equals == std::string::npos)
            return std::nullopt;

        const auto name = item.substr (0, equals);
        const auto value = item.substr (equals + 1);
        char* end = nullptr;
        const double number = std::strtod (value.c_str(), &end);
        // strtod on an empty value also stops at the terminator, so "presence=" needs the separate
        // test.
        if (value.empty() || *end != 0)
            return std::nullopt;

        bool known = false;
        for (const auto& f : fields)
        {
            if (name != f.name)
                continue;
            if (f.real != nullptr)
                settings.*f.real = (float) number;
            else
                settings.*f.whole = (std::int32_t) std::strtol (value.c_str(), nullptr, 10);
            known = true;
        }
        if (! known)
            return std::nullopt;
    }

    return settings;
}

std::string settingsText (const Settings& settings)
{
    std::string text;
    for (const auto& f : fields)
    {
        text += text.empty() ? "" : ",";
        text += std::string (f.name) + "=";
        // Nine significant digits are enough to read the same float back.
        text += f.real != nullptr ? format ("%.9g", settings.*f.real) : std::to_string (settings.*f.whole);
    }
    return text;
}

} // namespace ardix::linktool
