#pragma once

#include <juce_core/juce_core.h>

namespace merok
{

class ProcessorBase;

/** What the key panel shows, as the processor last published it: each atomic read once.
    [message thread] (copies the link name). */
struct PanelReadings
{
    float inputPeak = 0.0f;
    int keyCode = -1;
    int chordCode = -1;
    float keyConfidence = 0.0f;
    float tuningCents = 0.0f;
    bool beatActive = false;
    float beatHighPassHz = 20.0f;
    float beatLowPassHz = 20000.0f;
    juce::String linkName;

    /** The published values of a KeyProcessor; for any other processor, only its link name. */
    static PanelReadings of (const ProcessorBase& processor);
};

} // namespace merok
