/*
 * Counts samples block by block and, once a second's worth has passed, pushes three events and
 * starts again.
 */
#include "KeyEvents.h"

#include <algorithm>

namespace ardix::diag
{

void KeyEvents::afterBlock (Log& log, long long id, const KeyBlockFacts& block) noexcept
{
    if (! log.isEnabled())
        return;

    diagCounter += block.numSamples;

    if (diagCounter < (int) block.sampleRate)
        return;

    // The overshoot is dropped: 512-sample blocks at 44100 Hz report every 87 blocks, or 44544
    // samples.
    diagCounter = 0;

    // Three flags packed as decimal digits: offline and playing without an active beat reads 110.
    const float state = 100.0f * (block.offline ? 1.0f : 0.0f)
                      + 10.0f * (block.playing ? 1.0f : 0.0f)
                      + (block.beatActive ? 1.0f : 0.0f);
    log.push (id, "KEY_CTL", "Key", state, block.controllerAgeMs);

    log.push (id, "KEY_POS", "Key", (float) ((double) block.timeInSamples / block.sampleRate), (float) block.numSamples);

    // With no chunk processed the sums are zero, and the floor of 1 avoids dividing by zero.
    const double samples = std::max (1.0, doseSamples);
    log.push (id, "KEY_DOSE", "Key", (float) (100.0 * dosePresence / samples), (float) (100.0 * doseDips / samples));
    doseSamples = dosePresence = doseDips = 0.0;
}

} // namespace ardix::diag
