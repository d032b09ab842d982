/*
 * Looks up the stored voice frequency, letting only a plausible number replace the default.
 */
#include "VoiceProfile.h"
#include "StateIds.h"

namespace merok
{

float readVoiceDefault()
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    auto path = appData.getChildFile ("Ardix").getChildFile ("voice_profile.json");

    // Existence alone decides: a malformed first file yields the default, not this one.
    if (! path.existsAsFile())
        path = appData.getChildFile ("Merok").getChildFile ("profil_voix.json");

    if (! path.existsAsFile())
        return defaultVoiceHz;

    const auto parsed = juce::JSON::parse (path.loadFileAsString());
    const auto value = parsed.getProperty (ids::voiceHz, juce::var());

    // A void value, from a failed parse or missing key, stops here; so does a quoted "210".
    if (! (value.isDouble() || value.isInt() || value.isInt64()))
        return defaultVoiceHz;

    const auto hz = (double) value;
    return (hz > 50.0 && hz < 1000.0) ? (float) hz : defaultVoiceHz;
}

} // namespace merok
