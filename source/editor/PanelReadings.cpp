#include "PanelReadings.h"

#include "processor/KeyProcessor.h"

namespace merok
{

PanelReadings PanelReadings::of (const ProcessorBase& processor)
{
    PanelReadings r;
    r.linkName = processor.getLinkName();
    r.playsWithoutTransport = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;

    if (const auto* key = dynamic_cast<const KeyProcessor*> (&processor))
        static_cast<KeyResults&> (r) = key->published();

    return r;
}

} // namespace merok
