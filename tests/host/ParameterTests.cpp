/*
 * Checks the parameters as a VST3 host meets them: order, names, defaults, numeric IDs, displayed
 * texts, typed values and what is saved. Each test loads its own instance, so a value changed in
 * one cannot reach another. The expected values come in two scales: the table and the text cases
 * use normalised 0..1 positions, while the saved-state test uses the parameters' own units. The
 * voice default also depends on the empty HOME that the test environment sets up before the tests
 * run.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace ardix::host;

namespace
{
    // One row of the expected list. The row's position is checked too, and `id` is compared only
    // through the numeric ID derived from it.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        bool isSwitch;
        double defaultNormalised;
    };

    // "Voice (Hz)": 60..800 Hz with skew 0.4163027, so 196.6 Hz sits at ((196.6 - 60) / 740)^skew.
    const double voiceDefaultNormalised = std::pow ((196.6 - 60.0) / 740.0, 0.4163027);

    // Rows are matched by index, so a new parameter belongs at the place where the plug-in
    // declares it. The voice default works out at about 0.495, just below mid-travel.
    const ExpectedParameter expectedParameters[] = {
        { "voix_hz",    "Voice (Hz)",            false, voiceDefaultNormalised },
        { "bypass",     "Bypass",                true,  0.0 },
        { "duck",       "Duck",                  true,  0.0 },
        { "duck_depth", "Duck depth",            false, 0.6 },
        { "pm_on",      "Premaster",             true,  0.0 },
        { "pm_queue",   "Premaster 808 tail",    false, 0.0 },
        { "pm_qlen",    "Premaster tail length", false, 0.3 },
        { "pm_eclat",   "Premaster sparkle",     false, 0.0 },
    };

    /** The numeric ID a VST3 host stores for a parameter: the JUCE wrapper derives it from the
        string ID, so a renamed ID breaks automation saved in projects. */
    juce::String vst3IdFor (const char* id)
    {
        // Clearing the top bit keeps the ID within 31 bits, so a hash of 0x80000001 becomes 1. The
        // result is compared as decimal text.
        return juce::String ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu);
    }
}

TEST (HostedParameters, theEightParametersInOrderWithNamesDefaultsKindsAndIds)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    // Fatal, because the loop below uses one index for both lists and would read past the table if
    // the plug-in had more parameters.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* parameter = parameters[i];
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter->getName (256), expected.name);
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultNormalised, 1.0e-5);
        // An untouched instance must also sit at its defaults, not merely declare them.
        EXPECT_NEAR (parameter->getValue(), expected.defaultNormalised, 1.0e-5);
        EXPECT_EQ (parameter->isDiscrete(), expected.isSwitch);

        if (expected.isSwitch)
            EXPECT_EQ (parameter->getNumSteps(), 2);

        EXPECT_EQ (plugin->getHostedParameter (i)->getParameterID(), vst3IdFor (expected.id));
    }
}

TEST (HostedParameters, bypassIsThePluginsOwnBypassParameter)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    auto* bypass = findParameter (*plugin, "Bypass");
    ASSERT_NE (bypass, nullptr);
    // Compares pointers: the host must treat this very parameter as its bypass, not another one
    // with the same name.
    EXPECT_EQ (plugin->getBypassParameter(), bypass);
}

TEST (HostedParameters, textsShowUnitsSkewAndHalvesToEven)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    struct TextCase { const char* name; float normalised; const char* text; };

    // 0.125, 0.375 and 0.625 are exact in binary, so their percentages are true ties. Rounding
    // halves up would show 13 % and 63 %, and cutting the fraction would show 37 %; only
    // half-to-even gives 12, 38 and 62.
    const TextCase cases[] = {
        { "Voice (Hz)", 0.0f,   "60.0 Hz" },
        { "Voice (Hz)", 0.5f,   "200.0 Hz" },   // the skew puts 200 Hz at mid-travel
        { "Voice (Hz)", 1.0f,   "800.0 Hz" },
        { "Duck depth", 0.0f,   "0 %" },
        { "Duck depth", 0.6f,   "60 %" },
        { "Duck depth", 0.125f, "12 %" },       // 12.5 goes to the even neighbour
        { "Duck depth", 0.375f, "38 %" },       // 37.5 too
        { "Duck depth", 0.625f, "62 %" },
        { "Duck depth", 1.0f,   "100 %" },
    };

    for (const auto& c : cases)
    {
        auto* parameter = findParameter (*plugin, c.name);
        ASSERT_NE (parameter, nullptr) << c.name;
        EXPECT_EQ (parameter->getText (c.normalised, 1024), c.text) << c.name << " at " << c.normalised;
    }

    // What a host shows for an untouched instance.
    EXPECT_EQ (findParameter (*plugin, "Voice (Hz)")->getCurrentValueAsText(), "196.6 Hz");
    EXPECT_EQ (findParameter (*plugin, "Duck depth")->getCurrentValueAsText(), "60 %");
}

TEST (HostedParameters, savedStateHoldsOneParamChildPerIdWithPlainValues)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    const auto xml = stateXml (*plugin);
    ASSERT_NE (xml, nullptr);

    // Values are stored in the parameters' own units (Hz, 0..1), not normalised.
    const std::map<juce::String, double> expectedValues {
        { "voix_hz", 196.6 }, { "bypass", 0.0 }, { "duck", 0.0 }, { "duck_depth", 0.6 },
        { "pm_on", 0.0 }, { "pm_queue", 0.0 }, { "pm_qlen", 0.3 }, { "pm_eclat", 0.0 },
    };

    std::map<juce::String, double> found;

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        const auto id = child->getStringAttribute ("id");
        // Counted before the insertion below, since a second PARAM with the same ID would silently
        // overwrite the first in the map.
        EXPECT_EQ (found.count (id), 0u) << "duplicate PARAM " << id;
        // A missing value reads as -1, which matches none of the expected numbers and so fails the
        // comparison later.
        found[id] = child->getDoubleAttribute ("value", -1.0);
    }

    // Equal sizes, together with the lookup of each expected ID below, leave no room for an
    // unexpected PARAM.
    ASSERT_EQ (found.size(), expectedValues.size());

    for (const auto& [id, value] : expectedValues)
    {
        // Fatal, because indexing `found` with an absent ID would insert a zero, which equals
        // several expected values.
        ASSERT_EQ (found.count (id), 1u) << "no PARAM " << id;
        EXPECT_NEAR (found[id], value, 1.0e-4) << id;
    }
}

TEST (HostedParameters, whatTheHostShowsTypedBackInItsValueFieldGivesTheSameValue)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    for (auto* parameter : plugin->getParameters())
        for (const float normalised : { 0.0f, 0.1f, 0.37f, 0.6f, 1.0f })
        {
            // Texts are compared, not values, because the text is rounded: the voice at 0.37 is
            // about 127.92 Hz, shows as 127.9 Hz and comes back as a slightly different position
            // with the same text.
            const auto text = parameter->getText (normalised, 1024);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 1024), text) << parameter->getName (64);
        }

    struct Typed { const char* name; const char* text; const char* shown; };
    // A number is accepted with or without its unit and with the unit in another case, and a
    // switch takes its word in small letters. `shown` is the form the host displays afterwards.
    const Typed cases[] {
        { "Duck depth", "25 %", "25 %" }, { "Duck depth", "25", "25 %" },
        { "Voice (Hz)", "196.6", "196.6 Hz" }, { "Voice (Hz)", "196.6 Hz", "196.6 Hz" }, { "Voice (Hz)", "197 hz", "197.0 Hz" },
        { "Bypass", "on", "On" }, { "Duck", "off", "Off" },
    };

    for (const auto& c : cases)
    {
        auto* parameter = findParameter (*plugin, c.name);
        ASSERT_NE (parameter, nullptr) << c.name;
        EXPECT_EQ (parameter->getText (parameter->getValueForText (c.text), 1024), c.shown) << c.name << " typed " << c.text;
    }
}
