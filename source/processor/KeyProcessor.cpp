#include "KeyProcessor.h"

#include "ChordCells.h"
#include "ParameterHelpers.h"
#include "StandaloneTermination.h"
#include "VoiceProfile.h"
#include "analysis/AbsurdSamples.h"
#include "beat/SettingsTargets.h"
#include "diag/LinkRefusals.h"
#include "editor/Editor.h"
#include "link/ProductionLink.h"
#include "link/Registry.h"

namespace merok
{

KeyProcessor::KeyProcessor (Use use)
    : ProcessorBase (BusesProperties()
                         .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
                         .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true)
                         .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      keyAnalysisOnly (use != Use::plugIn),
      chordsTracked (use != Use::keyAnalysisWithoutChords),
      beatQueue (! keyAnalysisOnly)
{
    apvts = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "ArdixKey",
                                                                  createParameterLayout (readVoiceDefault()));
    if (! keyAnalysisOnly)
        startTimer (200);   // the beat module's resonance finder; the Standalone's SIGTERM
    if (wrapperType == wrapperType_Standalone)
        quitOnTermination();
}

KeyProcessor::~KeyProcessor()
{
    stopTimer();
}

juce::AudioProcessorValueTreeState::ParameterLayout KeyProcessor::createParameterLayout (float voiceDefault)
{
    using Bool = juce::AudioParameterBool;
    using Float = juce::AudioParameterFloat;
    const juce::NormalisableRange<float> unit (0.0f, 1.0f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (range (ids::voiceHz, "Voice (Hz)", 60.0f, 800.0f, voiceDefault, "Hz", 1, 200.0f),
                std::make_unique<Bool> (juce::ParameterID { ids::bypass, 1 }, "Bypass", false),
                std::make_unique<Bool> (juce::ParameterID { ids::duck, 1 }, "Duck", false),
                pct (ids::duckDepth, "Duck depth", 0.6f),
                std::make_unique<Bool> (juce::ParameterID { ids::premasterOn, 1 }, "Premaster", false),
                std::make_unique<Float> (juce::ParameterID { ids::premasterTail, 1 }, "Premaster 808 tail", unit, 0.0f),
                std::make_unique<Float> (juce::ParameterID { ids::premasterTailLength, 1 }, "Premaster tail length", unit, 0.3f),
                std::make_unique<Float> (juce::ParameterID { ids::premasterSparkle, 1 }, "Premaster sparkle", unit, 0.0f));
    return layout;
}

const std::vector<Preset>& KeyProcessor::presets() const
{
    static const std::vector<Preset> list { Preset { "Init", {} } };
    return list;
}

void KeyProcessor::updateTrackProperties (const TrackProperties& properties)
{
    // A name the user gave on the panel wins over the host's track name.
    if (apvts->state.getProperty (ids::linkName).toString().isNotEmpty())
        return;

    ProcessorBase::updateTrackProperties (properties);
}

juce::String KeyProcessor::defaultLinkName() const
{
    // Key 3 for entry 2; Key 0 for an instance without an entry.
    return productWord() + " " + juce::String (linkSlot() + 1);
}

juce::String KeyProcessor::shownLinkName() const
{
    const auto name = getLinkName();
    return name.isNotEmpty() ? name : defaultLinkName();
}

void KeyProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    if (const auto saved = apvts->state.getProperty (ids::linkName).toString(); saved.isNotEmpty())
        setLinkName (saved);

    // The entry is claimed once; anew only if another instance took it over meanwhile.
    claimLinkSlot();

    // The host's track name may arrive meanwhile on the plug-in's own message thread.
    setLinkNameIfEmpty (defaultLinkName());

    publishLinkName();
    link::prod::productionBlock();
    readyLinkEntry (heldLinkSlot());
    ardix::diag::reportRefusedLinksOnce (diagLog, linkToken);
    prepared.store (true);

    transport.sampleRate = sampleRate;
    // The Standalone's audio player gives a position that never plays: it is heard at once, on
    // the timeline the player counts, so that the links get its envelope and cells.
    transport.playsWithoutTransport = wrapperType == wrapperType_Standalone;
    monoMix.resize ((size_t) juce::jmax (8192, maximumBlockSize));

    tracker.prepare (sampleRate);
    if (chordsTracked)
    {
        chords.prepare (sampleRate);
        // The time the chord tracker typically takes to show a change, so that cells sit where it was played.
        chordLatencyInSamples = chordLatencySamples (chords.getDecimatedRate(), sampleRate);
    }
    publication.prepare (sampleRate);
    loudness.prepare (sampleRate);
    beatModule.prepare (sampleRate);

    setLatencySamples (0);
}

void KeyProcessor::readyLinkEntry (int slot)
{
    // The production entry taken over and the pages the audio thread writes made present now,
    // rather than in the middle of an audio block.
    link::prefaultEntry (slot);
    link::prod::takeOverAhead (slot, linkToken);
}

void KeyProcessor::keepLinkEntry()
{
    // Only while a host runs the instance: one it stopped calling would claim an entry that it
    // never beats, and lose it again 3 s later.
    const auto processed = blocksProcessed.load (std::memory_order_relaxed);
    if (! prepared.load() || processed == blocksSeenByTimer)
        return;

    blocksSeenByTimer = processed;
    if (heldLinkSlot() < 0)
        reclaimLinkSlot();
}

void KeyProcessor::fillMonoMix (const juce::AudioBuffer<float>& input) noexcept
{
    const int n = input.getNumSamples();
    const int channels = input.getNumChannels();
    jassert ((size_t) n <= monoMix.size());

    float* mix = monoMix.data();

    if (channels == 0)
    {
        juce::FloatVectorOperations::clear (mix, n);
        return;
    }

    juce::FloatVectorOperations::copy (mix, input.getReadPointer (0), n);
    for (int ch = 1; ch < channels; ++ch)
        juce::FloatVectorOperations::add (mix, input.getReadPointer (ch), n);
    juce::FloatVectorOperations::multiply (mix, 1.0f / (float) channels, n);
    limitForAnalysis (mix, n);
}

void KeyProcessor::feedChords (int numSamples, int inputChannels) noexcept
{
    // The chord tracker hears the mean of the two channels, or the one channel: the mono mix.
    if (chords.isPrepared() && inputChannels > 0)
        chords.pushBlock (monoMix.data(), numSamples);
}

void KeyProcessor::publishKeyWhenDue (int numSamples, int heldSlot) noexcept
{
    if (! publication.advance (numSamples))
        return;

    const auto s = tracker.snapshot();
    const int key = publishedKeyCode (s);
    link::writeKey (heldSlot, s.confidence, s.tuningCents, key);
    results.publishKey (key, s.confidence, s.tuningCents);
}

void KeyProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    blocksProcessed.store (blocksProcessed.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);

    auto* host = getPlayHead();
    transport.capture (host != nullptr ? host->getPosition() : juce::nullopt, n);

    // A host that exceeds the block size it announced gets its block processed in pieces that
    // fit the buffers sized at prepare, each at its own place on the timeline.
    const int piece = (int) monoMix.size();
    if (n <= piece)
    {
        processPiece (buffer);
        return;
    }

    const auto blockStart = transport.timeInSamples;
    const auto blockStartPpq = transport.ppqAtBlockStart;

    for (int start = 0; start < n; start += piece)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       std::min (piece, n - start));
        transport.timeInSamples = blockStart + start;
        transport.ppqAtBlockStart = blockStartPpq + start * transport.bpm / 60.0 / transport.sampleRate;
        processPiece (part);
    }
}

void KeyProcessor::processPiece (juce::AudioBuffer<float>& buffer) noexcept
{
    auto input = getBusBuffer (buffer, true, 0);
    const int n = buffer.getNumSamples();

    silenceNonFiniteSamples (input);
    fillMonoMix (input);

    // Registry upkeep: heartbeat and level envelope, at the next free cell while stopped.
    const int heldSlot = heldLinkSlot();
    link::heartbeat (heldSlot);
    link::pushPeaks (heldSlot, transport.playing ? transport.timeInSamples : -1, monoMix.data(), n);

    if (! keyAnalysisOnly)
        results.publishInputPeak (decayedPeak (results.inputPeak(), input));

    tracker.push (monoMix.data(), n);

    if (transport.playing && input.getNumChannels() > 0 && ! keyAnalysisOnly)   // what the resonance finder listens to
        beatQueue.push (input.getReadPointer (0), input.getNumChannels() > 1 ? input.getReadPointer (1) : nullptr,
                        n, transport.timeInSamples);

    feedChords (n, input.getNumChannels());
    results.publishChord (chords.currentChord());
    fileChordCells (heldSlot, n);
    publishKeyWhenDue (n, heldSlot);
    runBeatModule (input, heldSlot);
    pushDiagnostics (n);
    if (! keyAnalysisOnly)
        meterLoudness (input, heldSlot);
    fillOutputsBeyondInput (buffer, input.getNumChannels());
}

void KeyProcessor::fileChordCells (int heldSlot, int numSamples) noexcept
{
    if (! transport.playing)
        return;

    const int chord = results.chordCode();
    const auto span = chordCellSpan (transport.timeInSamples, numSamples, chordLatencyInSamples, link::prod::cellSamples);

    for (auto cell = span.first; cell <= span.last; ++cell)
        link::prod::writeChordCell (heldSlot, linkToken, cell, chord);
}

void KeyProcessor::meterLoudness (const juce::AudioBuffer<float>& block, int heldSlot) noexcept
{
    // Mono meters channel 0 on both sides; without channels the mono mix holds silence.
    const int channels = block.getNumChannels();
    const float* left = channels > 0 ? block.getReadPointer (0) : monoMix.data();
    const float* right = channels > 1 ? block.getReadPointer (1) : left;

    loudness.process (left, right, block.getNumSamples(), transport.playing, transport.timeInSamples,
                      [this, heldSlot] (juce::int64 cell, float power)
                      { link::prod::writePowerCell (heldSlot, linkToken, cell, power); });
}

void KeyProcessor::fillOutputsBeyondInput (juce::AudioBuffer<float>& buffer, int inputChannels) noexcept
{
    // A mono input is heard on both sides; the host leaves whatever it had in the other outputs.
    for (int ch = inputChannels; ch < getTotalNumOutputChannels() && ch < buffer.getNumChannels(); ++ch)
    {
        if (inputChannels > 0)
            buffer.copyFrom (ch, 0, buffer, 0, 0, buffer.getNumSamples());
        else
            buffer.clear (ch, 0, buffer.getNumSamples());
    }
}

void KeyProcessor::pushDiagnostics (int numSamples) noexcept
{
    ardix::diag::KeyBlockFacts block;
    block.numSamples = numSamples;
    block.sampleRate = transport.sampleRate;
    block.timeInSamples = transport.timeInSamples;
    block.offline = isNonRealtime();
    block.playing = transport.playing;
    block.beatActive = results.beatModuleActive();
    if (diagLog.isEnabled())
        if (const auto age = link::prod::controllerAge (heldLinkSlot()))
            block.controllerAgeMs = (float) *age;
    diagnostics.afterBlock (diagLog, linkToken, block);
}

//==============================================================================
// Beat module

void KeyProcessor::runBeatModule (juce::AudioBuffer<float>& input, int heldSlot) noexcept
{
    bool active = false;

    if (input.getNumChannels() > 0)
    {
        prodfilter::BeatBlock block;
        block.left = input.getWritePointer (0);
        block.right = input.getNumChannels() > 1 ? input.getWritePointer (1) : nullptr;
        block.numSamples = input.getNumSamples();
        block.playing = transport.playing;
        block.timeInSamples = transport.timeInSamples;
        block.ppqAtBlockStart = transport.ppqAtBlockStart;
        block.bpm = transport.bpm;

        const auto& filter = beatModule.filter();
        prodfilter::BeatDose dose;
        active = beatModule.process (block, [&] (juce::int64 cell)
        {
            return prodfilter::chunkTargets (link::prod::readSettings (heldSlot, cell), transport.playing,
                                             filter.sampleRate, filter.lowPassMax);
        }, dose);

        diagnostics.doseSamples += dose.samples;
        diagnostics.dosePresence += dose.presence;
        diagnostics.doseDips += dose.dips;
    }

    results.publishBeat (active, beatModule.filter().highPassHz, beatModule.filter().lowPassHz);
}

void KeyProcessor::timerCallback()
{
    if (wrapperType == wrapperType_Standalone && terminationRequested())
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();

    keepLinkEntry();
    if (const auto found = resonanceFinder.tick (beatQueue, getSampleRate()))
        beatModule.publishDips (found->frequencyHz, found->cutDb);
}

//==============================================================================
juce::AudioProcessorEditor* KeyProcessor::createEditor()
{
    return new KeyEditor (*this);
}

} // namespace merok

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new merok::KeyProcessor();
}
