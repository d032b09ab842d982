/*
 * Checks how parameter values become text, come back from typed text and survive a saved state.
 * Parameters built alone by the helpers come first, then those of a whole KeyProcessor. The text
 * and value calls work on numbers normalised to 0 to 1, so the tests use convertTo0to1 and
 * convertFrom0to1 wherever they speak in Hz, dB or fractions.
 */
#include "processor/KeyProcessor.h"
#include "processor/ParameterHelpers.h"
#include "processor/StateBlob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using merok::KeyProcessor;

TEST (Parameters, valueTextsRoundAsTheHostShowsThem)
{
    const auto textAt = [] (const std::unique_ptr<juce::AudioParameterFloat>& p, float value)
    {
        // getText is called through the base class, where it is public, as a host calls it.
        return static_cast<const juce::AudioProcessorParameter&> (*p).getText (p->convertTo0to1 (value), 0);
    };

    // The last argument is the value at the middle of the travel. Putting 200 at 0.5 between 60
    // and 800 takes a skew of log (0.5) / log (140 / 740) = 0.4163.
    auto voice = merok::range ("v", "V", 60.0f, 800.0f, 196.6f, "Hz", 1, 200.0f);
    auto whole = merok::range ("w", "W", 0.0f, 10.0f, 2.5f, "dB", 0, 5.0f);
    auto depth = merok::pct ("d", "D", 0.6f);

    EXPECT_EQ (voice->getCurrentValueAsText(), "196.6 Hz");
    EXPECT_NEAR (voice->convertFrom0to1 (0.5f), 200.0f, 1e-3f);
    EXPECT_NEAR (voice->getNormalisableRange().skew, 0.4163027f, 1e-6f);
    EXPECT_EQ (textAt (whole, 2.5f), "2 dB");   // halves to even
    EXPECT_EQ (textAt (whole, 3.5f), "4 dB");
    EXPECT_EQ (depth->getCurrentValueAsText(), "60 %");
    // 12.5 goes down to the even 12, while 13.5 goes up to the even 14.
    EXPECT_EQ (textAt (depth, 0.125f), "12 %");
    EXPECT_EQ (textAt (depth, 0.135f), "14 %");
}

TEST (Parameters, everyTextTypedBackGivesTheSameValueAndTypedNumbersTakeTheShownUnit)
{
    KeyProcessor processor;

    for (auto* parameter : processor.getParameters())
        for (const float normalised : { 0.0f, 0.1f, 0.37f, 0.5f, 0.6f, 0.93f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 0);
            // Texts are compared, not values: rounding for display loses digits, so the value read
            // back may differ from the one that was shown.
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 0), text) << parameter->getName (64);
        }

    struct Typed { const char* parameter; const char* text; float plainValue; };
    // Percentages are held as fractions, so a typed 25 means 0.25. Numbers outside the range stop
    // at its ends (5000 Hz gives 800), text without a number gives 0 for the depth, and a decimal
    // comma and either letter case are accepted.
    const Typed cases[] {
        { "Duck depth", "25 %", 0.25f },  { "Duck depth", "25", 0.25f },  { "Duck depth", " 25% ", 0.25f },
        { "Duck depth", "150 %", 1.0f },  { "Duck depth", "-3", 0.0f },   { "Duck depth", "deep", 0.0f },
        { "Voice (Hz)", "196.6", 196.6f }, { "Voice (Hz)", "196.6 Hz", 196.6f }, { "Voice (Hz)", "197 hz", 197.0f },
        { "Voice (Hz)", "196,6 Hz", 196.6f }, { "Voice (Hz)", "5000 Hz", 800.0f },
        { "Bypass", "on", 1.0f }, { "Bypass", "Off", 0.0f }, { "Duck", "On", 1.0f }, { "Premaster", "off", 0.0f },
    };

    std::map<juce::String, juce::RangedAudioParameter*> byName;
    for (auto* parameter : processor.getParameters())
        byName[parameter->getName (64)] = dynamic_cast<juce::RangedAudioParameter*> (parameter);

    for (const auto& c : cases)
    {
        auto* parameter = byName[c.parameter];
        // Looking up an unknown name in the map adds a null pointer, so this must come before the
        // parameter is used.
        ASSERT_NE (parameter, nullptr) << c.parameter;
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.text)), c.plainValue, 1e-3f)
            << c.parameter << " typed \"" << c.text << "\"";
    }
}

TEST (Parameters, aSavedValueThatIsNoFiniteNumberLeavesItsParameterAtTheDefault)
{
    for (const char* text : { "nan", "-nan", "inf", "-inf" })
    {
        KeyProcessor processor;
        juce::XmlElement state ("ArdixKey");
        for (auto* parameter : processor.getParameters())
        {
            // Moved to 0.9 first, so that a parameter keeping its earlier value can be told from
            // one set to its default.
            parameter->setValueNotifyingHost (0.9f);
            // A PARAM child with id and value is the form in which AudioProcessorValueTreeState
            // keeps each parameter.
            auto* child = state.createNewChildElement ("PARAM");
            child->setAttribute ("id", dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID);
            child->setAttribute ("value", text);
        }
        juce::MemoryBlock blob;
        merok::stateblob::write (state, blob);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        for (auto* parameter : processor.getParameters())
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64) << " saved as " << text;

        // Saving again shows that the text did not linger in the state behind a parameter that
        // already reads as its default.
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto xml = merok::stateblob::read (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        for (auto* child : xml->getChildIterator())
            EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value"))) << child->toString();
    }
}
