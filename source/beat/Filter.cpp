/*
 * Turns the current control values into stage coefficients, then runs audio through those stages
 * in spans of at most 16 samples. update() works in two layers: tangents and coefficients are
 * recomputed only where a frequency or the rate has changed, then the stages to run are laid out
 * afresh in SIMD form. process() reads only that layout and the state words, so a changed value is
 * not heard until update() has run. The four pass stages run in every call, while the dips that
 * are switched on follow them in a packed list.
 */
#include "Filter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace merok::prodfilter
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float butterworthK1 = 1.847759f;    // the two sections of a 4th-order Butterworth
    constexpr float butterworthK2 = 0.7653669f;
    constexpr float presenceK = 1.0f / 0.7f;
    constexpr float bellK = 1.0f / 0.9f;
    constexpr float dipK = 1.0f / 6.0f;
    constexpr float presenceHz = 2500.0f;

    // Each stage owns two consecutive words, so resonance dip i sits at 10 + 2i: dip 3 uses 16 and
    // 17, and the movable dip takes 18 and 19, the last of the 20.
    enum StateIndex { highPass1State = 0, highPass2State = 2, lowPass1State = 4, lowPass2State = 6, presenceState = 8, dip0State = 10, bellState = 18 };
}

void Filter::prepare (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    // At 44.1 kHz this gives 20727 Hz; at 48 kHz 0.47 of the rate would be 22560 Hz, so the 21000
    // Hz limit applies.
    lowPassMax = (float) std::min (0.47 * newSampleRate, 21000.0);
    smoothing = (float) std::exp (-1.0 / (0.03 * newSampleRate));

    highPassTarget = 20.0f;
    lowPassTarget = lowPassMax;
    presenceTarget = dipsTarget = bellTarget = 0.0f;

    // The dips in force were tuned for the previous rate: take the record over again.
    lastDipSeq = -1;
    // Comes last because it copies lowPassMax into the corner and its update() needs the cleared
    // stamp to retake the dips.
    resetToRest();
}

// Targets and bellHz are left as they are, so a glide can start from neutral towards targets
// already set.
void Filter::resetToRest() noexcept
{
    states.fill (Lanes::expand (0.0f));

    highPassHz = 20.0f;
    lowPassHz = lowPassMax;
    presence = dips = bell = 0.0f;
    update();
}

bool Filter::statesAreFinite() const noexcept
{
    float sum = 0.0f;   // 0 unless a word is infinite or NaN: x * 0 is NaN for those
    for (const auto& s : states)
        for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
            sum += s.get (channel) * 0.0f;
    return sum == 0.0f;
}

void Filter::update() noexcept
{
    const auto sr = (float) sampleRate;
    // The high-pass stages run even when off, so their corner is parked at 5 Hz instead of being
    // bypassed.
    const float h = neutral::highPassOn (highPassHz) ? highPassHz : 5.0f;

    if (sr != tangentRate)
    {
        tangentRate = sr;
        // No real frequency equals -1, so the comparisons below all fail and every tangent is
        // rebuilt for the new rate.
        tangentHighPassHz = tangentLowPassHz = tangentBellHz = -1.0f;
        gPresence = std::tan (pi * presenceHz / sr);
        presenceStage.set (gPresence, presenceK);
    }

    if (h != tangentHighPassHz)
    {
        tangentHighPassHz = h;
        // The tangent grows without bound towards half the sample rate, hence the cap: 19845 Hz at
        // 44.1 kHz.
        gHighPass = std::tan (pi * std::min (0.45f * sr, h) / sr);
        highPass1.set (gHighPass, butterworthK1);
        highPass2.set (gHighPass, butterworthK2);
    }

    if (lowPassHz != tangentLowPassHz)
    {
        tangentLowPassHz = lowPassHz;
        gLowPass = std::tan (pi * std::min (0.47f * sr, lowPassHz) / sr);
        lowPass1.set (gLowPass, butterworthK1);
        lowPass2.set (gLowPass, butterworthK2);
    }

    if (bellHz != tangentBellHz)
    {
        tangentBellHz = bellHz;
        gBell = std::tan (pi * bellHz / sr);
        bellStage.set (gBell, bellK);
    }

    // Must precede the lane layout, which copies the dip depths and coefficients; otherwise a new
    // set would wait for another update().
    takeOverDips();
    updateLaneStages();
}

// Packs the active cuts to the front of cutStages. A stage's slot can therefore shift when another
// is switched, but its state index travels with it, so it keeps its own memory.
void Filter::updateLaneStages() noexcept
{
    const auto lanes = [] (const SvfCoefficients& c, float cut, int state)
    {
        return LaneStage { Lanes::expand (c.g), Lanes::expand (c.k), Lanes::expand (c.a), Lanes::expand (cut), state };
    };

    passStages = { lanes (highPass1, 0.0f, highPass1State), lanes (highPass2, 0.0f, highPass2State),
                   lanes (lowPass1, 0.0f, lowPass1State), lanes (lowPass2, 0.0f, lowPass2State) };

    // The cuts are the products the per-sample chain would form, in the same order.
    int n = 0;
    // The band output peaks at 1/k, so multiplying by k makes the cut a plain fraction at the
    // centre: presence 1 removes a quarter, leaving 0.75 or about -2.5 dB.
    if (presenceOn())
        cutStages[(size_t) n++] = lanes (presenceStage, 0.25f * presence * presenceK, presenceState);

    if (bellOn())
        cutStages[(size_t) n++] = lanes (bellStage, bell * bellK, bellState);

    if (dipsOn())
        for (int i = 0; i < numDips; ++i)
            if (dipDepth[(size_t) i] > 0.0f)
                cutStages[(size_t) n++] = lanes (dipStages[(size_t) i], dipDepth[(size_t) i] * dips * dipK, dip0State + 2 * i);

    numCutStages = n;
}

void Filter::takeOverDips() noexcept
{
    DipRecord::Dips taken;
    if (! dipHandOff.takeNewer (lastDipSeq, taken))
        return;   // nothing new, or a writer is inside: the next update() tries again

    const auto& freq = taken.frequencyHz;
    const auto& gain = taken.cutDb;
    const auto sr = (float) sampleRate;

    for (size_t i = 0; i < (size_t) numDips; ++i)
    {
        // Converts decibels to the fraction removed at the centre: a 6 dB cut gives 1 - 0.501 =
        // 0.499. Unused entries get depth 0, which keeps them out of the stage list.
        dipDepth[i] = (freq[i] > 20.0f && gain[i] > 0.05f) ? 1.0f - std::pow (10.0f, -gain[i] / 20.0f) : 0.0f;
        // Unused entries pass through here too, so the frequency is raised to at least 20 Hz to
        // keep the tangent in range.
        gDip[i] = std::tan (pi * std::min (0.45f * sr, std::max (20.0f, freq[i])) / sr);
        dipStages[i].set (gDip[i], dipK);
    }
}

void Filter::publishDips (const std::array<float, numDips>& frequenciesHz, const std::array<float, numDips>& cutsDb) noexcept
{
    dipHandOff.publish ({ frequenciesHz, cutsDb });
}

namespace
{
    using Lanes = juce::dsp::SIMDRegister<float>;

    /** svfStep on every lane: returns the band output, leaves the low one in `low`. */
    inline Lanes svfLanes (Lanes x, Lanes g, Lanes a, Lanes& s1, Lanes& s2, Lanes& low) noexcept
    {
        const Lanes two = Lanes::expand (2.0f);
        // Multiplying by a solves the feedback loop within the same sample, so band needs no
        // delayed output. Both outputs must be formed from the old s1 and s2 before those are
        // overwritten.
        const Lanes band = (g * (x - s2) + s1) * a;
        low = s2 + g * band;
        s1 = two * band - s1;
        s2 = two * low - s2;
        return band;
    }
}

void Filter::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept
{
    jassert (numSamples >= 0 && numSamples <= maxSamplesPerCall);

    // The count becomes a template argument so that the stage loops have lengths fixed at compile
    // time; the default case covers all six cuts.
    switch (numCutStages)
    {
        case 0:  processLanes<0> (inLeft, inRight, outLeft, outRight, numSamples); break;
        case 1:  processLanes<1> (inLeft, inRight, outLeft, outRight, numSamples); break;
        case 2:  processLanes<2> (inLeft, inRight, outLeft, outRight, numSamples); break;
        case 3:  processLanes<3> (inLeft, inRight, outLeft, outRight, numSamples); break;
        case 4:  processLanes<4> (inLeft, inRight, outLeft, outRight, numSamples); break;
        case 5:  processLanes<5> (inLeft, inRight, outLeft, outRight, numSamples); break;
        default: processLanes<maxCuts> (inLeft, inRight, outLeft, outRight, numSamples); break;
    }
}

// Works on local copies of the samples, stages and states, and writes states and output back at
// the end.
template <int numCuts>
void Filter::processLanes (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept
{
    static_assert (numCuts <= maxCuts);
    constexpr size_t width = Lanes::SIMDNumElements;
    constexpr size_t numStages = 4 + (size_t) numCuts;

    // Sample i of left and right side by side; the spare lanes stay at zero.
    alignas (sizeof (Lanes)) float frames[maxSamplesPerCall * width] {};
    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        frames[i * width] = inLeft[i];
        frames[i * width + 1] = inRight != nullptr ? inRight[i] : 0.0f;
    }

    std::array<LaneStage, numStages> stage;
    std::array<Lanes, numStages> s1, s2;
    for (size_t j = 0; j < numStages; ++j)
    {
        stage[j] = j < 4 ? passStages[j] : cutStages[j - 4];
        // Loaded through the stage's own index, not its position j, and stored back the same way
        // below, so the filters continue seamlessly into the next call.
        s1[j] = states[(size_t) stage[j].state];
        s2[j] = states[(size_t) stage[j].state + 1];
    }

    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        Lanes x = Lanes::fromRawArray (frames + i * width);
        Lanes low;

        for (size_t j = 0; j < 2; ++j)   // high-pass: x - k band - low
        {
            const auto& c = stage[j];
            // Kept as a separate statement because the call also fills low, which the subtraction
            // on the next line needs.
            const Lanes band = svfLanes (x, c.g, c.a, s1[j], s2[j], low);
            x = x - c.k * band - low;
        }

        for (size_t j = 2; j < 4; ++j)   // low-pass
        {
            const auto& c = stage[j];
            svfLanes (x, c.g, c.a, s1[j], s2[j], low);
            x = low;
        }

        for (size_t j = 4; j < numStages; ++j)   // dips: the band output's share taken off
        {
            const auto& c = stage[j];
            // Each dip works on the output of the one before, so the cuts multiply where they
            // overlap.
            x = x - c.cut * svfLanes (x, c.g, c.a, s1[j], s2[j], low);
        }

        x.copyToRawArray (frames + i * width);
    }

    for (size_t j = 0; j < numStages; ++j)
    {
        states[(size_t) stage[j].state] = s1[j];
        states[(size_t) stage[j].state + 1] = s2[j];
    }

    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        // All input was copied into frames beforehand, so the output pointers may be the input
        // pointers.
        outLeft[i] = frames[i * width];
        if (inRight != nullptr)
            outRight[i] = frames[i * width + 1];
    }
}

} // namespace merok::prodfilter
