#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace merok
{

/** A continuous float parameter whose skew puts `centre` at mid-travel; its text is the value
    with `decimals` places (rounded to an integer, halves to even, when decimals < 1) and the unit;
    a typed text is read as a number of that unit, the unit optional. */
std::unique_ptr<juce::AudioParameterFloat> range (const juce::String& id, const juce::String& name,
                                                  float min, float max, float defaultValue,
                                                  const juce::String& unit, int decimals, float centre);

/** A linear 0..1 float parameter shown as a whole percentage ("60 %", halves to even); a typed
    number is a percentage, with or without "%". */
std::unique_ptr<juce::AudioParameterFloat> pct (const juce::String& id, const juce::String& name, float defaultValue);

/** The number a typed value starts with ("25 %" -> 25, "196,6 Hz" -> 196.6); 0 when there is none. */
double numberIn (const juce::String& text) noexcept;

/** Rounds to the nearest integer with halves going to the even neighbour. */
double roundHalfEven (double value) noexcept;

} // namespace merok
