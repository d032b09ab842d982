#pragma once

#include "processor/PublishedResults.h"

#include <juce_core/juce_core.h>

namespace merok
{

class ProcessorBase;

/** What the key panel shows, as the processor last published it, read once per tick.
    [message thread] (copies the link name). */
struct PanelReadings : KeyResults
{
    juce::String linkName;
    bool playsWithoutTransport = false;   // the Standalone: nothing to press play on

    /** The published values of a KeyProcessor; for any other processor, only its link name. */
    static PanelReadings of (const ProcessorBase& processor);
};

} // namespace merok
