/*
 * Feeds a new tracker the audio, then turns its final snapshot into the published key code.
 */
#include "TrackerFeed.h"

#include "analysis/ResultPublication.h"

namespace ardix::test
{

int keyPublishedAfter (const std::vector<float>& audio)
{
    merok::HarmonyTracker tracker;
    tracker.prepare (44100.0);
    feed (tracker, audio);
    return merok::publishedKeyCode (tracker.snapshot());
}

} // namespace ardix::test
