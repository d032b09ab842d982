// The unit tests run with JUCE initialised as in a host: a message manager exists (processors
// start their timers, the editor's parts post async updates) and whatever JUCE keeps until
// shutdown is deleted before the process ends.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialised;
    return RUN_ALL_TESTS();
}
