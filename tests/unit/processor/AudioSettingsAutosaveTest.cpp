/*
 * Runs an AudioSettingsAutosave against a real juce::AudioDeviceManager whose only added device
 * type makes silent devices, so the test needs no sound card. The test alters one setting at a
 * time: the manager reopens or closes the device and announces the change asynchronously, and the
 * save callback appends a snapshot of the state to a list. Because announcements arrive as
 * messages, the message loop has to run before that list is checked. Each change must add exactly
 * one snapshot, holding the new value.
 */
#include "processor/AudioSettingsAutosave.h"

#include <gtest/gtest.h>

#include <functional>

using merok::AudioSettingsAutosave;

namespace
{
/** An audio device that plays nothing: what a sound card offers the device manager (rates,
    buffer sizes), without one on the machine. */
struct SilentDevice : juce::AudioIODevice
{
    SilentDevice() : juce::AudioIODevice ("Silent", "Silent") {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return { "L", "R" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int bufferSize) override
    {
        inputs = ins;
        outputs = outs;
        // A rate or buffer size of zero or less falls back to a value the device offers, so the
        // getters report a usable setup.
        sampleRate = rate > 0 ? rate : 44100.0;
        buffer = bufferSize > 0 ? bufferSize : 512;
        opened = true;
        // An empty string is how JUCE devices report that opening succeeded; other text would
        // count as an error message.
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* c) override
    {
        callback = c;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }
    void stop() override
    {
        // The callback hears of the stop before the pointer is cleared, and a second stop then
        // finds null and notifies nobody.
        if (callback != nullptr)
            callback->audioDeviceStopped();
        callback = nullptr;
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return buffer; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    juce::BigInteger inputs, outputs;
    double sampleRate = 44100.0;
    int buffer = 512;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

struct SilentDeviceType : juce::AudioIODeviceType
{
    SilentDeviceType() : juce::AudioIODeviceType ("Silent") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Silent" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // The caller takes ownership of the new device.
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new SilentDevice(); }
};

/** Runs the message loop until `done`, or a deadline only a hang reaches. */
bool dispatchUntil (const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 30000;
    // Running in 10 ms slices lets the condition be checked again between them.
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

/** Runs the message loop until every message posted so far has been delivered. */
void deliverPending()
{
    // Shared with the posted lambda, so the flag still exists if the wait times out and the
    // message arrives after this function has returned.
    auto delivered = std::make_shared<bool> (false);
    // Messages are delivered in order, so once this one runs, those posted before it have run too.
    juce::MessageManager::callAsync ([delivered]
                                     { *delivered = true; });
    ASSERT_TRUE (dispatchUntil ([delivered]
                                { return *delivered; }));
}
}

TEST (AudioSettingsAutosave, writesEachChangeOfDeviceRateBufferOrMuteAndNothingElse)
{
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<SilentDeviceType>());
    // Passing true marks the setup as explicitly chosen; without such a choice createStateXml may
    // return null, which the save callback would dereference.
    devices.setCurrentAudioDeviceType ("Silent", true);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    juce::Value mute (true);

    juce::StringArray written;   // the device setup and the mute, as each save found them
    AudioSettingsAutosave autosave (devices, mute, [&]
                                    { written.add (devices.createStateXml()->toString (juce::XmlElement::TextFormat().singleLine()) + " mute=" + ((bool) mute.getValue() ? "1" : "0")); });

    // The announcements of the setup it started with (the device manager's own, and one more)
    // write nothing.
    devices.sendChangeMessage();
    deliverPending();
    EXPECT_TRUE (written.isEmpty()) << written.joinIntoString ("\n");

    const auto change = [&] (const char* what, const std::function<void()>& make, const char* expected)
    {
        const int before = written.size();
        make();
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return written.size() > before; }))
            << what << ": not written";
        // A second save may still be queued after the first arrives, so the queue is drained
        // before counting.
        deliverPending();
        ASSERT_EQ (written.size(), before + 1) << what << ": written more than once";
        EXPECT_TRUE (written[before].contains (expected)) << what << ": " << written[before];
    };

    auto setup = devices.getAudioDeviceSetup();
    // Captures setup by reference, so edits add up: the buffer size step still asks for 48000 Hz.
    const auto apply = [&]
    { devices.setAudioDeviceSetup (setup, true); };
    setup.sampleRate = 48000.0;
    // The closing quote is left out of the expected text, so decimals after 48000 still match.
    change ("the sample rate", apply, "audioDeviceRate=\"48000");
    setup.bufferSize = 256;
    change ("the buffer size", apply, "audioDeviceBufferSize=\"256\"");
    change (
        "the input mute", [&]
        { mute = false; },
        "mute=0");
    setup.outputDeviceName = {};
    setup.inputDeviceName = {};
    change ("no device", apply, "audioOutputDeviceName=\"\"");
}
