#pragma once

#include "OfflineRun.h"

#include <vector>

namespace ardix::analyse
{

/** A stretch of the file in one key (-1: no key). */
struct KeySegment
{
    double start = 0.0, end = 0.0;
    int keyCode = -1;
};

/** The share of the file during which one key was shown. */
struct KeyShare
{
    int keyCode = -1;
    double fraction = 0.0;
};

/** What a musician would say about a whole file. */
struct KeySummary
{
    int keyCode = -1;            // the key shown for the longest time; -1 when none was shown, or
                                 // when the readings show no key for more than half the file
    float confidence = 0.0f;     // mean confidence while that key was shown
    float tuningCents = 0.0f;    // median tuning over the publications that showed a key
    double duration = 0.0;
    std::vector<KeySegment> segments;   // in time order, covering the file
    std::vector<KeyShare> shares;       // every key shown, largest share first
};

/** A key shown for less than this is a passing reading, not a change of key. */
constexpr double shortestKeySegmentSeconds = 12.0;

/** Sums the publications of a file up. Each publication stands for the time since the previous
    one (the last also for the rest of the file). */
KeySummary summariseKeys (const std::vector<Publication>& publications, double duration);

} // namespace ardix::analyse
