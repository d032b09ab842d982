/*
 * Checks which bus layouts the hosted plug-in starts with, accepts and refuses. Layouts are built
 * by one small helper and turned into text by another, so that a failed comparison prints readable
 * channel sets. The second test walks a table of cases on a single instance and puts the initial
 * layout back after each, so no case depends on the one before.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

using namespace ardix::host;
using Set = juce::AudioChannelSet;

namespace
{
    juce::AudioProcessor::BusesLayout layout (Set mainIn, Set sidechain, Set mainOut)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (mainIn, sidechain);
        result.outputBuses.add (mainOut);
        return result;
    }

    juce::String describe (const juce::AudioProcessor::BusesLayout& l)
    {
        // A disabled set gets a word of its own, so a bus that is off reads clearly in a failure
        // message.
        const auto name = [] (const Set& s) { return s.isDisabled() ? juce::String ("disabled") : s.getDescription(); };
        return name (l.getChannelSet (true, 0)) + " + sidechain " + name (l.getChannelSet (true, 1))
             + " -> " + name (l.getChannelSet (false, 0));
    }
}

TEST (HostedBuses, startsStereoWithTheSidechainOff)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Entree");
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Sortie");

    EXPECT_EQ (describe (plugin->getBusesLayout()), describe (layout (Set::stereo(), Set::disabled(), Set::stereo())));
    // The disabled sidechain adds no channels, so the total is that of the stereo main input
    // alone.
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST (HostedBuses, acceptsMonoOrStereoInputsIntoAStereoOutputOnly)
{
    struct Case { juce::AudioProcessor::BusesLayout layout; bool accepted; };

    // Main input and sidechain may each be mono or stereo, the sidechain may also be off, and the
    // output must be stereo. Each refused row differs from an accepted one in a single bus, which
    // tells the reader which bus caused the refusal.
    const Case cases[] = {
        { layout (Set::stereo(), Set::disabled(), Set::stereo()), true },
        { layout (Set::mono(), Set::disabled(), Set::stereo()), true },
        { layout (Set::stereo(), Set::stereo(), Set::stereo()), true },
        { layout (Set::stereo(), Set::mono(), Set::stereo()), true },
        { layout (Set::mono(), Set::mono(), Set::stereo()), true },
        { layout (Set::stereo(), Set::disabled(), Set::mono()), false },
        { layout (Set::mono(), Set::disabled(), Set::mono()), false },
        { layout (Set::stereo(), Set::disabled(), Set::create5point1()), false },
        { layout (Set::create5point1(), Set::disabled(), Set::stereo()), false },
        { layout (Set::quadraphonic(), Set::disabled(), Set::stereo()), false },
        { layout (Set::stereo(), Set::create5point1(), Set::stereo()), false },
        { layout (Set::stereo(), Set::quadraphonic(), Set::stereo()), false },
    };

    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    const auto initial = plugin->getBusesLayout();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.layout));

        // Asked without applying, then applied: a refused layout leaves the current one.
        EXPECT_EQ (plugin->checkBusesLayoutSupported (c.layout), c.accepted);

        // What a refused case must still report afterwards; for an accepted one the expected text
        // comes from the case itself.
        const auto before = plugin->getBusesLayout();
        EXPECT_EQ (plugin->setBusesLayout (c.layout), c.accepted);
        EXPECT_EQ (describe (plugin->getBusesLayout()), describe (c.accepted ? c.layout : before));

        // Without this an accepted layout would carry over into the next case. If it fails, the
        // ASSERT ends the test, as later cases would start from an unknown layout.
        ASSERT_TRUE (plugin->setBusesLayout (initial));
    }
}
