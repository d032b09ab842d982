/*
 * Compares the device state and the mute flag, joined in one string, with the last written copy
 * and calls save only on a difference.
 */
#include "AudioSettingsAutosave.h"

namespace merok
{

AudioSettingsAutosave::AudioSettingsAutosave (juce::AudioDeviceManager& d, const juce::Value& mute, std::function<void()> s)
    : devices (d), save (std::move (s))
{
    muteInput.referTo (mute);
    // The starting state counts as already written, so it triggers no save.
    written = current();
    devices.addChangeListener (this);
    muteInput.addListener (this);
}

AudioSettingsAutosave::~AudioSettingsAutosave()
{
    muteInput.removeListener (this);
    devices.removeChangeListener (this);
}

void AudioSettingsAutosave::saveIfChanged()
{
    auto now = current();

    if (now == written)
        return;

    // Stored before save runs, so a nested call finds nothing new.
    written = std::move (now);
    save();
}

juce::String AudioSettingsAutosave::current() const
{
    const auto setup = devices.createStateXml();
    const auto mute = (bool) muteInput.getValue() ? "mute input" : "input open";
    return (setup != nullptr ? setup->toString() : juce::String()) + mute;
}

}   // namespace merok
