/*
 * Takes one snapshot for the panel: the processor's results fill the inherited part, then the
 * panel's own two fields follow.
 */
#include "PanelReadings.h"

#include "processor/KeyProcessor.h"

namespace merok
{

PanelReadings PanelReadings::of (const KeyProcessor& processor)
{
    PanelReadings r;
    static_cast<KeyResults&> (r) = processor.published();
    r.linkName = processor.shownLinkName();
    r.playsWithoutTransport = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    return r;
}

} // namespace merok
