#pragma once

#include "DipRecord.h"
#include "NeutralValues.h"
#include "StateVariableStage.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

namespace merok::prodfilter
{

/** The beat module's filter chain: 4th-order Butterworth high-pass and low-pass, the fixed
    presence dip at 2500 Hz, the movable dip and four narrow resonance dips. It holds the current
    control values (the module glides them towards its targets), derives the coefficients from
    them in update(), and runs a stretch of both channels through the chain, left and right side
    by side in the lanes of one SIMD register: the same operations in the same order on each
    channel as one channel alone would take, so the output does not depend on the other channel.

    The resonance dips arrive through a DipRecord: the resonance finder writes it with
    publishDips(), update() takes a new set over when a stable one is there and otherwise keeps
    the last one; neither side ever waits.

    Threads: prepare, resetToRest, update, process [audio thread, wait-free, no allocation];
    publishDips [one writer thread, the processor's timer]. */
class Filter
{
public:
    static constexpr int numDips = DipRecord::numDips;
    static constexpr int numChannels = 2;

    /** Rate-dependent values; the chain then rests (neutral values, cleared states). */
    void prepare (double newSampleRate) noexcept;

    /** Neutral control values, cleared states, fresh coefficients. */
    void resetToRest() noexcept;

    /** Coefficients from the current values; takes over a new stable dip set when there is one. */
    void update() noexcept;

    /** `numSamples` (at most maxSamplesPerCall) of both channels through the stages that the
        current values switch on; with `inRight` null the left channel alone (`outRight` unused). */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    static constexpr int maxSamplesPerCall = 16;   // the span between two control steps

    /** Writes a new dip set (frequencies in Hz, cuts in dB; 0 = no dip). [writer thread] */
    void publishDips (const std::array<float, numDips>& frequenciesHz, const std::array<float, numDips>& cutsDb) noexcept;

    /** The stamp of the dip set in force (-1: none taken yet). [audio thread] */
    std::int64_t dipSetInForce() const noexcept { return lastDipSeq; }

    bool presenceOn() const noexcept { return neutral::isOn (presence); }
    bool bellOn() const noexcept { return neutral::isOn (bell); }
    bool dipsOn() const noexcept { return neutral::isOn (dips); }

    double sampleRate = 44100.0;
    float lowPassMax = 20000.0f;

    float highPassTarget = 20.0f, lowPassTarget = 20000.0f, presenceTarget = 0.0f;
    float highPassHz = 20.0f, lowPassHz = 20000.0f, presence = 0.0f;
    float smoothing = 0.0f;   // per-sample glide coefficient, a 30 ms time constant
    float dipsTarget = 0.0f, dips = 0.0f;
    float bellTarget = 0.0f, bell = 0.0f;
    float bellHz = 400.0f;

    float gBell = 0.0f, gHighPass = 0.0f, gLowPass = 0.0f, gPresence = 0.0f;
    std::array<float, numDips> gDip {};
    std::array<float, numDips> dipDepth {};

    // Two state words per stage: high-pass 1, 2, low-pass 1, 2, presence, dips 0..3, movable dip.
    static constexpr int numStates = 20;
    float state (int channel, int index) const noexcept { return states[(size_t) index].get ((size_t) channel); }

    /** Whether every state word of both channels is a finite number. */
    bool statesAreFinite() const noexcept;

private:
    using Lanes = juce::dsp::SIMDRegister<float>;   // lane 0 left, lane 1 right

    /** A stage's coefficients in every lane, and for a dip stage the share of its band output
        taken off the signal. */
    struct LaneStage
    {
        Lanes g, k, a, cut;
        int state = 0;   // index of its first state word
    };

    static constexpr int maxCuts = 2 + numDips;   // presence, movable dip, resonance dips

    void takeOverDips() noexcept;
    void updateLaneStages() noexcept;
    template <int numCuts>
    void processLanes (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    std::array<Lanes, numStates> states {};

    // The tangents are recomputed only when their frequency moves (most control steps move none).
    float tangentHighPassHz = -1.0f, tangentLowPassHz = -1.0f, tangentBellHz = -1.0f;
    float tangentRate = -1.0f;

    DipRecord dipHandOff;
    std::int64_t lastDipSeq = -1;

    // The stages' coefficients as update() derives them from the g values above.
    SvfCoefficients highPass1, highPass2, lowPass1, lowPass2, presenceStage, bellStage;
    std::array<SvfCoefficients, numDips> dipStages {};

    // What process() runs, as update() leaves it: the four pass stages, then the dips switched on.
    std::array<LaneStage, 4> passStages {};
    std::array<LaneStage, maxCuts> cutStages {};
    int numCutStages = 0;
};

} // namespace merok::prodfilter
