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
      for 10 s, so that the new piece settles on its own key rather than on its first chord's;
    - then the count: every note since the last change, a peak taken for a lower note's harmonic
      at half its weight, scored with the counted profiles. Where it names another key for 6 s
      (leaving a minor key for its relative or parallel major, by a margin), that key is shown.
      A recording's few seconds lean on one chord, a riff or a bass line far more than a
      rendered piece's, and the 4 s chroma misreads the mode of many; the whole count does not.
      The count only changes what is shown: a new key's lead is still measured against the key
      held since the last change, so a modulation is followed as fast as without it.
    The confidence stays the shown key's correlation with the smoothed chroma. */
class KeyDecision
{
public:
    void reset() noexcept { *this = {}; }

    /** Every analysed frame, with the frame's chroma, the weight of its peaks taken for
        harmonics (FrameFold::harmonics) and the hop in seconds. */
    void addFrame (const std::array<float, 12>& frameChroma, const std::array<float, 12>& frameHarmonics,
                   float hopSeconds) noexcept;

    /** Every key search, with the smoothed chroma, the share of the smoothed peak weight that
        stands clear of its neighbourhood (FrameFold::tonalWeight over peakWeight) and the seconds
        since the last search. */
    KeyEstimate decide (const std::array<float, 12>& smoothedChroma, float tonalShare, KeyEstimate previous, float elapsedSeconds) noexcept;

    /** Below this share of tonal peak weight the sound is taken for noise. */
    static constexpr float leastTonalShare = 0.015f;

private:
    void switchTo (int keyCode) noexcept;
    void followTheCount (float elapsedSeconds) noexcept;

    std::array<float, 12> recentChroma {};    // the last few seconds (4 s time constant)
    std::array<float, 12> sinceChange {};     // mean of the frames since the last change
    std::array<float, 12> countSinceChange {};   // the same with the harmonics at half weight
    float framesSinceChange = 0.0f;
    float recentCoef = 1.0f;
    float framesPerRecent = 0.0f;

    KeyScores lead {};                        // each key's lead over the held one, summed over time
    int shown = -1;                           // key code, -1 before the first decision
    int held = -1;                            // the key of the opening, the settling or the last switch
    int countedKey = -1;                      // the count's best key while it is not the shown one
    float countedSeconds = 0.0f;              // for how long it has been so
    float openingSeconds = 0.0f;
    float settlingSeconds = 0.0f;
};

} // namespace merok
