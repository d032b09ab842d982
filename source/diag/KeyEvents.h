#pragma once

#include "Log.h"

namespace ardix::diag
{

/** What one processed block tells the key processor's diagnostics events. */
struct KeyBlockFacts
{
    int numSamples = 0;
    double sampleRate = 44100.0;
    long long timeInSamples = 0;
    bool offline = false;          // the host renders offline (the processor's non-realtime flag)
    bool playing = false;
    bool beatActive = false;
    float controllerAgeMs = -1.0f; // age of the controller's heartbeat in the production link; -1 without one
};

/** The key processor's diagnostics: once per second of audio, the events "KEY_CTL",
    "KEY_POS" and "KEY_DOSE", each with the text "Key" and the instance's token as id.
    Nothing is counted while the log is off. [audio thread] */
class KeyEvents
{
public:
    void afterBlock (Log& log, long long id, const KeyBlockFacts& block) noexcept;

    // Sums over the beat module's processed chunks; "KEY_DOSE" reports and clears them.
    double doseSamples = 0.0;
    double dosePresence = 0.0;
    double doseDips = 0.0;

private:
    int diagCounter = 0;   // samples since the last events
};

} // namespace ardix::diag
