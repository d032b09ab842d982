#pragma once

#include "NeutralValues.h"

namespace merok::prodfilter
{

/** What the beat module aims for during one chunk, already made safe to apply: the filter
    targets, the ducking and, for the diagnostics, the amounts the controller asked for. */
struct ChunkTargets
{
    bool active = false;           // a controller wants the module on in this chunk

    float highPassHz = 20.0f;      // 20 = off
    float lowPassHz = 20000.0f;    // the filter's lowPassMax = open
    float presence = 0.0f;         // 0..1
    float dips = 0.0f;             // 0..1
    float bellHz = 400.0f;
    float bell = 0.0f;             // linear depth of the movable dip, 0..1

    float duckDepthDb = 0.0f;      // 0..36
    float duckPeriod = 0.5f;       // quarter notes
    float duckShape = 0.85f;
    float duckStereoOffset = 0.0f; // periods

    float presenceDose = 0.0f;     // the controller's presence and dips amounts as asked
    float dipsDose = 0.0f;
};

/** Targets that leave the audio untouched. */
inline ChunkTargets neutralTargets (float lowPassMax) noexcept
{
    ChunkTargets t;
    t.lowPassHz = lowPassMax;
    return t;
}

/** True when the filter targets ask for nothing (the ducking aside). */
inline bool filterTargetsNeutral (const ChunkTargets& t, float lowPassMax) noexcept
{
    return neutral::filterAtRest (t.highPassHz, t.lowPassHz, lowPassMax, t.presence, t.dips, t.bell);
}

} // namespace merok::prodfilter
