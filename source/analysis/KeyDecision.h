#pragma once

#include "KeySearch.h"

#include <array>

namespace merok
{

/** Which key to show, from the chroma of the analysed frames. [analysis thread]

    The key is published every half second, so it must hold still through a piece, ignore
    noise, and still follow the music into another key:
    - noise: while less than 1.5 % of the smoothed peak weight stands clear of its neighbourhood
      no key is shown (noise stays under 0.6 %, the densest distorted mix seen over 3.7 %); the
      chroma's shape cannot tell them apart: a dense mix's chroma is nearly as flat as noise's;
    - the opening: for the first 2 s of music the best key of the smoothed chroma is shown
      (music mostly opens on its tonic);
    - then it holds: another key takes over only once it has out-scored the shown one on the
      last few seconds (a 4 s chroma) by more than 0.25 for long enough, its lead beyond that
      summed over time reaching 1.5 (a clear new key after 2 to 3 s of lead, a close one later).
      A chord or a passage that leans elsewhere for a few seconds, or a final chord on V or on
      the relative, does not get there;
    - after a change the key follows the best of what came since (seeded with the last 4 s)
      for 10 s, so that the new piece settles on its own key rather than on its first chord's.
    The confidence stays the shown key's correlation with the smoothed chroma. */
class KeyDecision
{
public:
    void reset() noexcept { *this = {}; }

    /** Every analysed frame, with the frame's chroma and the hop in seconds. */
    void addFrame (const std::array<float, 12>& frameChroma, float hopSeconds) noexcept;

    /** Every key search, with the smoothed chroma, the share of the smoothed peak weight that
        stands clear of its neighbourhood (FrameFold::tonalWeight over peakWeight) and the seconds
        since the last search. */
    KeyEstimate decide (const std::array<float, 12>& smoothedChroma, float tonalShare, KeyEstimate previous, float elapsedSeconds) noexcept;

    /** Below this share of tonal peak weight the sound is taken for noise. */
    static constexpr float leastTonalShare = 0.015f;

private:
    void switchTo (int keyCode) noexcept;

    std::array<float, 12> recentChroma {};    // the last few seconds (4 s time constant)
    std::array<float, 12> sinceChange {};     // mean of the frames since the last change
    float framesSinceChange = 0.0f;
    float recentCoef = 1.0f;
    float framesPerRecent = 0.0f;

    KeyScores lead {};                        // each key's lead over the shown one, summed over time
    int shown = -1;                           // key code, -1 before the first decision
    float openingSeconds = 0.0f;
    float settlingSeconds = 0.0f;
};

} // namespace merok
