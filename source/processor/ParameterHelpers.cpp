/*
 * Builds the plug-in's float parameters together with the two-way conversion between value and
 * text. Both builders hand the parameter a pair of lambdas: display text goes through the
 * half-even rounding when whole numbers are wanted, and typed text goes through the one number
 * parser. Nothing here keeps state between calls.
 */
#include "ParameterHelpers.h"

#include <cmath>

namespace merok
{

double roundHalfEven (double value) noexcept
{
    // Floor goes downwards for negatives too, so `diff` stays within 0 and 1: -2.5 gives -3 and
    // 0.5.
    const auto down = std::floor (value);
    const auto diff = value - down;

    if (diff > 0.5) return down + 1.0;
    if (diff < 0.5) return down;
    // Only exact ties get here: 2.5 stays 2, 3.5 becomes 4, and -2.5 becomes -2 since fmod (-3, 2)
    // is -1.
    return std::fmod (down, 2.0) == 0.0 ? down : down + 1.0;
}

double numberIn (const juce::String& text) noexcept
{
    // Leading blanks, a sign, digits with a '.' or ',' decimal mark; what follows (a unit) is
    // ignored. A text that does not start with a number reads as 0.
    const auto trimmed = text.trim().replaceCharacter (',', '.');
    // Keeping 'e' lets "1e3" read as 1000.
    const auto number = trimmed.initialSectionContainingOnly ("+-0123456789.eE");
    const auto value = number.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

std::unique_ptr<juce::AudioParameterFloat> range (const juce::String& id, const juce::String& name,
                                                  float min, float max, float defaultValue,
                                                  const juce::String& unit, int decimals, float centre)
{
    juce::NormalisableRange<float> normalisable (min, max);
    // `centre` must lie strictly between min and max; 60..800 with centre 200 gives a skew of
    // about 0.416.
    normalisable.setSkewForCentre (centre);

    // Captured by copy, because the parameter keeps this function after the call returns.
    auto toText = [unit, decimals] (float value, int /*maximumLength*/)
    {
        const auto number = decimals < 1 ? juce::String ((juce::int64) roundHalfEven (value))
                                         : juce::String (value, decimals);
        return number + " " + unit;
    };

    // "196.6", "196.6 Hz" and "197 hz" all mean that many units.
    auto fromText = [] (const juce::String& text) { return (float) numberIn (text); };

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, normalisable, defaultValue,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withStringFromValueFunction (toText)
                                                            .withValueFromStringFunction (fromText));
}

// Typed numbers are clamped after the division, so "150" gives 1.0.
std::unique_ptr<juce::AudioParameterFloat> pct (const juce::String& id, const juce::String& name, float defaultValue)
{
    auto toText = [] (float value, int /*maximumLength*/)
    {
        // Ties show here as well: 0.125 is 12.5 and reads "12 %", 0.375 reads "38 %".
        return juce::String ((juce::int64) roundHalfEven (100.0 * (double) value)) + " %";
    };

    // The number typed is a percentage, with or without its sign: "25" and "25 %" are 0.25.
    auto fromText = [] (const juce::String& text) { return (float) juce::jlimit (0.0, 1.0, numberIn (text) / 100.0); };

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withStringFromValueFunction (toText)
                                                            .withValueFromStringFunction (fromText));
}

} // namespace merok
