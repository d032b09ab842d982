#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace merok
{

/** The Standalone writes its audio settings the moment they change (device, sample rate,
    buffer size, MIDI inputs, the input mute), so that a process killed outright (SIGKILL, a
    crash) still comes back with them. The device manager and the mute value announce their
    changes on the message thread, where `save` runs; a change that leaves the settings as they
    were written last (the device manager's own announcements at start) writes nothing.
    [message thread] */
class AudioSettingsAutosave : private juce::ChangeListener
    , private juce::Value::Listener
{
public:
    AudioSettingsAutosave (juce::AudioDeviceManager& devices, const juce::Value& muteInput, std::function<void()> save);
    ~AudioSettingsAutosave() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { saveIfChanged(); }
    void valueChanged (juce::Value&) override { saveIfChanged(); }
    void saveIfChanged();
    juce::String current() const;

    juce::AudioDeviceManager& devices;
    juce::Value muteInput;
    std::function<void()> save;
    juce::String written;
};

}   // namespace merok
