#include "HostHarness.h"

#include <gtest/gtest.h>

namespace
{
    /** JUCE's message system for the whole run (the main thread is the message thread, as the
        VST3 host requires), and a private empty HOME so that a voice profile of whoever runs
        the tests cannot move the "Voice (Hz)" default. */
    class HostEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            home = std::make_unique<ardix::host::ScopedHome>();
            juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            ardix::host::releaseHost();
            juce.reset();
            home.reset();
        }

    private:
        std::unique_ptr<ardix::host::ScopedHome> home;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new HostEnvironment());
    return RUN_ALL_TESTS();
}
