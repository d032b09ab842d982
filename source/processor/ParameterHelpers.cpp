#include "ParameterHelpers.h"

#include <cmath>

namespace merok
{

double roundHalfEven (double value) noexcept
{
    const auto down = std::floor (value);
    const auto diff = value - down;

    if (diff > 0.5) return down + 1.0;
    if (diff < 0.5) return down;
    return std::fmod (down, 2.0) == 0.0 ? down : down + 1.0;
}

std::unique_ptr<juce::AudioParameterFloat> range (const juce::String& id, const juce::String& name,
                                                  float min, float max, float defaultValue,
                                                  const juce::String& unit, int decimals, float centre)
{
    juce::NormalisableRange<float> normalisable (min, max);
    normalisable.setSkewForCentre (centre);

    auto toText = [unit, decimals] (float value, int /*maximumLength*/)
    {
        const auto number = decimals < 1 ? juce::String ((juce::int64) roundHalfEven (value))
                                         : juce::String (value, decimals);
        return number + " " + unit;
    };

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, normalisable, defaultValue,
                                                        juce::AudioParameterFloatAttributes().withStringFromValueFunction (toText));
}

std::unique_ptr<juce::AudioParameterFloat> pct (const juce::String& id, const juce::String& name, float defaultValue)
{
    auto toText = [] (float value, int /*maximumLength*/)
    {
        return juce::String ((juce::int64) roundHalfEven (100.0 * (double) value)) + " %";
    };

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
                                                        juce::AudioParameterFloatAttributes().withStringFromValueFunction (toText));
}

} // namespace merok
