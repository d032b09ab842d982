#pragma once

#include "StateIds.h"
#include "Transport.h"
#include "diag/Log.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace merok
{

struct Preset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

/** What every plug-in of the suite shares towards the host: name and single program, bus
    rules, bypass, saved state, and the instance's identity in the suite links.

    Threads: the constructor, state calls, track properties and the hooks run on the message
    thread; `transport` and `monoMix` belong to the audio path; `linkName` may be read from any
    thread and is replaced whole. */
class ProcessorBase : public juce::AudioProcessor
{
public:
    explicit ProcessorBase (const BusesProperties& buses);
    ~ProcessorBase() override;

    //==============================================================================
    const juce::String getName() const override { return "Ardix Key"; }
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 4.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Ardix"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==============================================================================
    // linkKind is the kind code filed beside the link name in the registry. The other hooks are
    // for the suite's other editors (presets, scope, info lines): this product's editor calls
    // none of them, and they stay so that every plug-in shares one base.
    virtual int linkKind() const { return 0; }
    virtual void keySourcePicked (const juce::String&) {}
    virtual juce::StringArray infoLines (bool /*french*/) const { return {}; }
    virtual juce::String ghostWord() const = 0;
    virtual const std::vector<Preset>& presets() const = 0;
    virtual bool presetNamesFollowLanguage() const { return false; }
    virtual juce::StringArray presetGroups (bool /*french*/) const { return {}; }
    virtual int presetGroupOf (int /*presetIndex*/) const { return -1; }
    virtual double scopeWindowPpq() const { return transport.barLengthPpq; }
    virtual float scopeCurve (double /*ppq*/) const { return -1.0f; }
    virtual juce::String scopeLabel() const { return {}; }
    virtual void afterUserPresetLoaded() {}
    virtual void afterPresetApplied (int) {}
    virtual void beforePresetApplied (int) {}
    virtual juce::String presetExtraSnapshot() const { return {}; }
    virtual void presetExtraRestore (const juce::String&) {}

    //==============================================================================
    /** The name without a leading "Ardix ": "Key". */
    juce::String productWord() const;

    /** The link name as last replaced; safe from any thread. */
    juce::String getLinkName() const;
    /** Replaces the link name as a whole. */
    void setLinkName (const juce::String& newName);
    /** Sets the link name only while it is still empty: a track name the host hands over at the
        same time, from another thread, is never overwritten. */
    void setLinkNameIfEmpty (const juce::String& newName);

    /** Track name + " · " + product word, or empty when the host gives no name. */
    juce::String linkNameForTrack (const juce::String& trackName) const;

    /** Writes `linkName` into the registry entry, if this instance still owns one. */
    void publishLinkName();

    /** `linkSlot` while this instance still owns that registry entry, else -1: an instance whose
        host stopped calling it for 3 s may have lost it to another. [audio thread, wait-free] */
    int heldLinkSlot() const noexcept;

    /** The registry entry this instance claimed last, -1 before prepare or when none was free; it
        may have been lost since (see heldLinkSlot). [any thread] */
    int linkSlot() const noexcept { return claimedSlot.load(); }

    bool splashDone = false;
    const juce::int64 linkToken;
    std::unique_ptr<juce::AudioProcessorValueTreeState> apvts;

protected:
    Transport transport;
    /** Claims a registry entry for this instance unless it holds one (its name is published by
        the caller).
        [host or message thread: prepare and the timer; never the audio thread] */
    void claimLinkSlot();

    /** Claims an entry again for an instance that holds none (lost while its host stalled, taken
        by a wipe of the registry, or none free when it was prepared) and publishes its name
        there, unchanged. Returns the entry, or -1 when it holds one already or none is free.
        [message thread, the timer] */
    int reclaimLinkSlot();

    /** Readies a newly claimed entry before the audio thread writes there. [host or message
        thread, before the entry is put in use] */
    virtual void readyLinkEntry (int /*slot*/) {}

    std::vector<float> monoMix;
    ardix::diag::Log& diagLog;   // the process-wide log, created with the first instance

private:
    std::atomic<int> claimedSlot { -1 };   // written by prepare or the timer, read by the audio thread
    std::mutex claiming;                   // one claim or name write at a time: two claims would take
                                           // two entries, and a name read before another write may
                                           // land after it
    std::shared_ptr<const juce::String> linkName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorBase)
};

/** A random positive 64-bit token with its lowest bit set, so never 0. */
juce::int64 drawLinkToken();

} // namespace merok
