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

    enum StateIndex { highPass1State = 0, highPass2State = 2, lowPass1State = 4, lowPass2State = 6, presenceState = 8, dip0State = 10, bellState = 18 };
}

void Filter::prepare (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    lowPassMax = (float) std::min (0.47 * newSampleRate, 21000.0);
    smoothing = (float) std::exp (-1.0 / (0.03 * newSampleRate));

    highPassTarget = 20.0f;
    lowPassTarget = lowPassMax;
    presenceTarget = dipsTarget = bellTarget = 0.0f;

    // The dips in force were tuned for the previous rate: take the record over again.
    lastDipSeq = -1;
    resetToRest();
}

void Filter::resetToRest() noexcept
{
    for (auto& channel : states)
        channel.fill (0.0f);

    highPassHz = 20.0f;
    lowPassHz = lowPassMax;
    presence = dips = bell = 0.0f;
    update();
}

void Filter::update() noexcept
{
    const auto sr = (float) sampleRate;
    const float h = neutral::highPassOn (highPassHz) ? highPassHz : 5.0f;

    gHighPass = std::tan (pi * std::min (0.45f * sr, h) / sr);
    gLowPass = std::tan (pi * std::min (0.47f * sr, lowPassHz) / sr);
    gPresence = std::tan (pi * presenceHz / sr);
    gBell = std::tan (pi * bellHz / sr);

    highPass1.set (gHighPass, butterworthK1);
    highPass2.set (gHighPass, butterworthK2);
    lowPass1.set (gLowPass, butterworthK1);
    lowPass2.set (gLowPass, butterworthK2);
    presenceStage.set (gPresence, presenceK);
    bellStage.set (gBell, bellK);
    takeOverDips();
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
        dipDepth[i] = (freq[i] > 20.0f && gain[i] > 0.05f) ? 1.0f - std::pow (10.0f, -gain[i] / 20.0f) : 0.0f;
        gDip[i] = std::tan (pi * std::min (0.45f * sr, std::max (20.0f, freq[i])) / sr);
        dipStages[i].set (gDip[i], dipK);
    }
}

void Filter::publishDips (const std::array<float, numDips>& frequenciesHz, const std::array<float, numDips>& cutsDb) noexcept
{
    dipHandOff.publish ({ frequenciesHz, cutsDb });
}

float Filter::process (int channel, float x) noexcept
{
    jassert (channel >= 0 && channel < numChannels);
    auto& s = states[(size_t) channel];

    float h = svfStep (x, highPass1, s[highPass1State], s[highPass1State + 1]).high;
    h = svfStep (h, highPass2, s[highPass2State], s[highPass2State + 1]).high;
    float y = svfStep (h, lowPass1, s[lowPass1State], s[lowPass1State + 1]).low;
    y = svfStep (y, lowPass2, s[lowPass2State], s[lowPass2State + 1]).low;

    if (presenceOn())
        y -= 0.25f * presence * presenceK * svfStep (y, presenceStage, s[presenceState], s[presenceState + 1]).band;

    if (bellOn())
        y -= bell * bellK * svfStep (y, bellStage, s[bellState], s[bellState + 1]).band;

    if (dipsOn())
    {
        for (int i = 0; i < numDips; ++i)
        {
            const auto d = (size_t) i;
            if (dipDepth[d] > 0.0f)
                y -= dipDepth[d] * dips * dipK * svfStep (y, dipStages[d], s[(size_t) (dip0State + 2 * i)], s[(size_t) (dip0State + 2 * i + 1)]).band;
        }
    }

    return y;
}

} // namespace merok::prodfilter
