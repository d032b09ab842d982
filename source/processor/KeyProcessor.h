#pragma once

#include "ProcessorBase.h"
#include "PublishedResults.h"
#include "analysis/BeatQueue.h"
#include "analysis/ChordTracker.h"
#include "analysis/HarmonyTracker.h"
#include "analysis/LoudnessMeter.h"
#include "analysis/ResonanceFinder.h"
#include "analysis/ResultPublication.h"
#include "beat/BeatModule.h"
#include "diag/KeyEvents.h"

namespace merok
{

/** The Ardix Key processor: listens to the track and publishes its key, confidence, tuning
    and input level. The audio passes through unchanged unless a controller of the production
    link engages the beat module.

    Threads: construction, state, track properties and timerCallback [message thread];
    prepareToPlay [host thread, never during processBlock]; processBlock [audio thread: no lock,
    no wait, no allocation after prepare]; the published results may be read from any thread. */
class KeyProcessor : public ProcessorBase,
                     private juce::Timer
{
public:
    /** What the processor runs for. `keyAnalysisOnly` (the offline analyser) publishes the key,
        confidence, tuning and chord exactly as the plug-in does, and leaves out the work whose
        results only a session reads: the input level, the loudness cells and the audio the beat
        module's resonance finder listens to (its 4 MB queue is not even allocated).
        `keyAnalysisWithoutChords` (the analyser where it prints no chords: a folder's table, CSV)
        leaves out the chord tracker too, which costs a third of the analysis; it publishes the
        same key, confidence and tuning, and no chord. */
    enum class Use
    {
        plugIn,
        keyAnalysisOnly,
        keyAnalysisWithoutChords
    };

    explicit KeyProcessor (Use use = Use::plugIn);
    ~KeyProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override;
    void updateTrackProperties (const TrackProperties& properties) override;

    int linkKind() const override { return 1; }
    juce::String ghostWord() const override { return "KEY"; }
    const std::vector<Preset>& presets() const override;

    /** The link name to show: before the first prepare gives one (a Standalone with no audio
        device never prepares), the name prepare would give. [any thread] */
    juce::String shownLinkName() const;

    /** The processor's harmony tracker; offline callers drive its analysis through it. */
    HarmonyTracker& harmonyTracker() noexcept { return tracker; }

    /** The results as last published. [any thread] */
    KeyResults published() const noexcept { return results.read(); }

    /** Shows `shown` as if it had been heard: for previews of the panel with no audio running.
        [message thread] */
    void showForPreview (const KeyResults& shown) noexcept { results.showForPreview (shown); }

    /** The processor's tick: claims a registry entry again when the instance lost its own (see
        reclaimLinkSlot), then the resonance finder's work: drains the beat queue, hands new dips
        to the filter. */
    void timerCallback() override;

    /** Samples by which the chord result lags the audio it was heard in; set by prepare. */
    juce::int64 chordLatency() const noexcept { return chordLatencyInSamples; }

private:
    juce::String defaultLinkName() const;
    juce::int64 chordLatencyInSamples = 0;
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (float voiceDefault);
    /** The whole audio path for a block no longer than the buffers sized at prepare. [audio thread] */
    void processPiece (juce::AudioBuffer<float>& buffer) noexcept;
    void fillMonoMix (const juce::AudioBuffer<float>& input) noexcept;
    void publishKeyWhenDue (int numSamples, int heldSlot) noexcept;
    void feedChords (int numSamples, int inputChannels) noexcept;
    void fillOutputsBeyondInput (juce::AudioBuffer<float>& buffer, int inputChannels) noexcept;

    // Suite links: the registry entry kept while the host runs the instance; chord and loudness
    // cells filed in the production link.
    void readyLinkEntry (int slot) override;
    void keepLinkEntry();
    std::atomic<bool> prepared { false };
    std::atomic<std::uint32_t> blocksProcessed { 0 };   // written by the audio thread alone
    std::uint32_t blocksSeenByTimer = 0;
    void fileChordCells (int heldSlot, int numSamples) noexcept;
    void meterLoudness (const juce::AudioBuffer<float>& block, int heldSlot) noexcept;

    const bool keyAnalysisOnly;
    const bool chordsTracked;

    PublishedResults results;
    HarmonyTracker tracker;
    chords::Tracker chords;
    PublicationClock publication;
    LoudnessMeter loudness;

    // Beat module: the audio it listens to (filled while playing), the finder, the chain.
    void runBeatModule (juce::AudioBuffer<float>& input, int heldSlot) noexcept;
    BeatQueue beatQueue;
    ResonanceFinder resonanceFinder;
    prodfilter::BeatModule beatModule;

    // Diagnostics events, once a second of audio while the log is on.
    void pushDiagnostics (int numSamples) noexcept;
    ardix::diag::KeyEvents diagnostics;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyProcessor)
};

} // namespace merok
