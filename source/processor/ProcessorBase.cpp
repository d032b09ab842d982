#include "ProcessorBase.h"
#include "StateBlob.h"
#include "link/Registry.h"

#include <cmath>

namespace merok
{

juce::int64 drawLinkToken()
{
    // One generator per thread, seeded randomly on first use there.
    thread_local juce::Random generator;
    return (generator.nextInt64() & std::numeric_limits<juce::int64>::max()) | 1;
}

ProcessorBase::ProcessorBase (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      linkToken (drawLinkToken()),
      diagLog (ardix::diag::Log::get()),
      linkName (std::make_shared<const juce::String>())
{
}

ProcessorBase::~ProcessorBase()
{
    // Frees the entry only if no other instance has taken it over meanwhile.
    link::releaseSlot (claimedSlot.load(), linkToken);
}

juce::AudioProcessorParameter* ProcessorBase::getBypassParameter() const
{
    return apvts != nullptr ? apvts->getParameter (ids::bypass) : nullptr;
}

juce::String ProcessorBase::productWord() const
{
    const auto name = getName();
    return name.startsWithIgnoreCase ("Ardix ") ? name.substring (6) : name;
}

juce::String ProcessorBase::getLinkName() const
{
    return *std::atomic_load (&linkName);
}

void ProcessorBase::setLinkName (const juce::String& newName)
{
    std::atomic_store (&linkName, std::make_shared<const juce::String> (newName));
}

void ProcessorBase::setLinkNameIfEmpty (const juce::String& newName)
{
    auto current = std::atomic_load (&linkName);
    const auto replacement = std::make_shared<const juce::String> (newName);
    while (current->isEmpty() && ! std::atomic_compare_exchange_weak (&linkName, &current, replacement))
    {
    }
}

juce::String ProcessorBase::linkNameForTrack (const juce::String& trackName) const
{
    if (trackName.isEmpty())
        return {};

    return trackName + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + productWord();
}

void ProcessorBase::updateTrackProperties (const TrackProperties& properties)
{
    const auto name = linkNameForTrack (properties.name);

    if (name.isNotEmpty())
    {
        setLinkName (name);
        publishLinkName();
    }
}

void ProcessorBase::claimLinkSlot()
{
    // Checked under the lock: the timer may have claimed one meanwhile, and a second claim would
    // take a second entry.
    const std::lock_guard<std::mutex> guard (claiming);
    if (heldLinkSlot() < 0)
        claimedSlot.store (link::claimSlot (linkToken));
}

int ProcessorBase::reclaimLinkSlot()
{
    const std::lock_guard<std::mutex> guard (claiming);
    if (heldLinkSlot() >= 0)
        return -1;

    const int slot = link::claimSlot (linkToken);
    if (slot < 0)
        return -1;

    // Named before the audio thread starts beating there: a sibling never lists it nameless.
    link::setName (slot, getLinkName(), linkKind());
    readyLinkEntry (slot);
    claimedSlot.store (slot);
    return slot;
}

void ProcessorBase::publishLinkName()
{
    // The name is read under the lock, so that whichever thread writes last writes the newest.
    const std::lock_guard<std::mutex> guard (claiming);
    const int slot = heldLinkSlot();
    if (slot >= 0)
        link::setName (slot, getLinkName(), linkKind());
}

int ProcessorBase::heldLinkSlot() const noexcept
{
    const int slot = claimedSlot.load();
    return link::holdsSlot (slot, linkToken) ? slot : -1;
}

bool ProcessorBase::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto isMonoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    if (layout.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    if (! isMonoOrStereo (layout.getMainInputChannelSet()))
        return false;

    if (layout.inputBuses.size() > 1)
    {
        const auto& sidechain = layout.inputBuses.getReference (1);

        if (! sidechain.isDisabled() && ! isMonoOrStereo (sidechain))
            return false;
    }

    return true;
}

void ProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    if (apvts == nullptr)
        return;

    // copyState brings every changed parameter into its PARAM child under the state's lock.
    auto state = apvts->copyState();

    // A state loaded from an older version lacks some PARAM values, and the parameter state
    // does not write them back until they change: save them anyway, or a project reopened on
    // another machine would take that machine's defaults (the voice default is per user).
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (auto child = state.getChildWithProperty ("id", ranged->paramID); child.isValid() && ! child.hasProperty ("value"))
                child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);

    if (auto xml = state.createXml())
        stateblob::write (*xml, destData);
}

void ProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    if (apvts == nullptr)
        return;

    auto xml = stateblob::read (data, sizeInBytes);

    const auto stateType = apvts->state.getType().toString();

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
        return;

    xml->setTagName (stateType);   // a root spelled in other capitals is saved again as ours

    // A value that is no finite number ("nan", "inf") would reach the parameter as it is, and
    // the host would show and automate it: its parameter takes the default instead.
    for (auto* child : xml->getChildIterator())
        if (child->hasAttribute ("value") && ! std::isfinite (child->getDoubleAttribute ("value")))
            child->removeAttribute ("value");

    apvts->replaceState (juce::ValueTree::fromXml (*xml));
}

} // namespace merok
