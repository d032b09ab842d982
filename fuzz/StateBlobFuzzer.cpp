// Fuzzes the saved state as a host hands it back: the blob envelope and the tree it holds, through
// the processor's own setStateInformation. What the processor then saves must read back.
// [message thread]

#include "processor/KeyProcessor.h"
#include "processor/StateBlob.h"
#include "link/SharedBlock.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The parameter state wants a message manager. Both live until the process ends: JUCE's
    // own statics may go first at exit.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static const bool linksOff = merok::link::keepLinksOff();
    static auto& processor = *new merok::KeyProcessor();
    juce::ignoreUnused (juce, linksOff);

    merok::stateblob::read (data, (int) size);
    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (merok::stateblob::read (saved.getData(), (int) saved.getSize()) == nullptr)
        std::abort();   // the processor saved a state that it cannot read back

    return 0;
}
