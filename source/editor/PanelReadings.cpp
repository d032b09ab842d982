#include "PanelReadings.h"

#include "processor/KeyProcessor.h"

namespace merok
{

PanelReadings PanelReadings::of (const ProcessorBase& processor)
{
    PanelReadings r;
    r.linkName = processor.getLinkName();

    if (const auto* key = dynamic_cast<const KeyProcessor*> (&processor))
    {
        r.inputPeak = key->inputPeak.load (std::memory_order_relaxed);
        r.keyCode = key->keyCode.load (std::memory_order_relaxed);
        r.chordCode = key->chordCode.load (std::memory_order_relaxed);
        r.keyConfidence = key->keyConfidence.load (std::memory_order_relaxed);
        r.tuningCents = key->tuningCents.load (std::memory_order_relaxed);
        r.beatActive = key->beatActive.load (std::memory_order_relaxed);
        r.beatHighPassHz = key->beatHighPassHz.load (std::memory_order_relaxed);
        r.beatLowPassHz = key->beatLowPassHz.load (std::memory_order_relaxed);
    }

    return r;
}

} // namespace merok
