#pragma once

#include "processor/PublishedResults.h"

#include <juce_core/juce_core.h>

namespace merok
{

class KeyProcessor;

/** What the key panel shows, as the processor last published it, read once per tick.
    [message thread] (copies the link name). */
struct PanelReadings : KeyResults
{
    juce::String linkName;
    bool playsWithoutTransport = false;   // the Standalone: nothing to press play on

    /** The processor's published values and its link name. */
    static PanelReadings of (const KeyProcessor& processor);
};

} // namespace merok
