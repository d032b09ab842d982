#pragma once

#include "analysis/HarmonyTracker.h"

#include <vector>

namespace ardix::test
{

/** Feeds a tracker as the audio path does, and analyses each waiting frame at once, as the
    analysis thread would well before the next hop. */
inline void feed (merok::HarmonyTracker& tracker, const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
    {
        tracker.push (samples[i]);
        if (i % 512 == 511)
            tracker.analyseWaitingFrame();
    }
}

/** The key a fresh tracker would publish after hearing `audio` at 44.1 kHz. */
int keyPublishedAfter (const std::vector<float>& audio);

} // namespace ardix::test
