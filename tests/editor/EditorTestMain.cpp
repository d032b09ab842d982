// The editor tests run on JUCE's message thread, which is this process's main thread, with
// link blocks of their own (the processors they create may claim registry entries).

#include "LinkTestBlocks.h"
#include "link/SharedBlock.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>

namespace ardix::test
{
    // Without a window manager JUCE asks X for atoms that do not exist; Xlib's default handler
    // would end the process at the first such error. Hosts install their own handler too.
    void ignoreXErrors()
    {
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    ardix::test::useOwnLinkBlocksInThisProcess();
    ardix::test::ignoreXErrors();
    const int result = RUN_ALL_TESTS();
    merok::link::removeTestBlocks();
    return result;
}
