#pragma once

#include "FrameFold.h"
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
    - the opening: for the first 0.75 s of music no key unless one leads every other by 0.15
      (the first moments mostly hold a chord or two, whose key changes soon after), then up to
      2 s the best key of the smoothed chroma (music mostly opens on its tonic);
    - then it holds: another key takes over only once it has out-scored the shown one on the
      last few seconds (a 4 s chroma) by more than 0.35 (0.2 for a key three fifths away or
      more) for long enough, its lead beyond that summed over time reaching 3 (a clear new key
      after 4 to 6 s of lead), or by more than 0.1 until that reaches 4 (a close key, a fifth
      away or the relative, which rarely leads by more: 20 to 30 s of it). A chord or a passage
      that leans elsewhere for a few seconds, or a final chord on V or on the relative, does not
      get there;
    - after a change the key follows the count's best key of what came since (seeded with the
      last 4 s) for 20 s, so that the new piece settles on its own key rather than on its first
      chord's, and on the key the count will hold rather than one the listeners' profiles
      prefer for a moment;
    - then the count: every note since the last change, scored both with the counted profiles
      (the upper notes and the bass together, a peak taken for a harmonic at half its weight)
      and with the profiles fitted to music (the upper notes and the bass apart, which tells a
      key from its relative and the keys a fifth away where the upper notes alone cannot). Where
      it names another key for 10 s (leaving a minor key for its relative or parallel major, by
      a margin: an aeolian or a dorian loop counts as its major), that key is shown. A recording's few seconds lean on one
      chord, a riff or a bass line far more than a rendered piece's, and the 4 s chroma misreads
      the mode of many; the whole count does not. The count only changes what is shown: a new
      key's lead is still measured against the key held since the last change, so a
      modulation is followed as fast as without it;
    - a pause: when the music comes back after a second or more without a note (the next song,
      or playback started elsewhere), what follows is heard afresh for 8 s: where the best key
      of the music since the pause has been another one for a second, it is shown at once and
      settles as after a change. A piece whose music goes on in its key keeps its whole count.
    The confidence is the shown key's correlation with the smoothed chroma, by the profile it
    fits better, or with the music since the last change (by the listeners' profiles or, scaled
    to a correlation, by the count's score) where that is higher. */
class KeyDecision
{
public:
    void reset() noexcept { *this = {}; }

    /** Every analysed frame, with its fold and the hop in seconds. */
    void addFrame (const FrameFold& fold, float hopSeconds) noexcept;

    /** Every key search, with the smoothed chroma, the share of the smoothed peak weight that
        stands clear of its neighbourhood (FrameFold::tonalWeight over peakWeight) and the seconds
        since the last search. */
    KeyEstimate decide (const std::array<float, 12>& smoothedChroma, float tonalShare, KeyEstimate previous, float elapsedSeconds) noexcept;

    /** Below this share of tonal peak weight the sound is taken for noise. */
    static constexpr float leastTonalShare = 0.015f;

private:
    /** The notes of a stretch of frames: all of them (the upper notes and the bass, as the
        smoothed chroma), and the upper notes with the harmonics at half weight and the bass
        apart, as the count weighs them. */
    struct Notes
    {
        std::array<float, 12> all {}, upper {}, bass {};

        /** Keeps `kept` of what was there and adds the frame's notes at `weight`: a sum by
            default, a smoothing with a weight and its complement. */
        void add (const FrameFold& fold, float weight = 1.0f, float kept = 1.0f) noexcept;

        /** The same notes, each times `factor`: a smoothed stretch (a mean) as the sum of that
            many frames. */
        Notes scaled (float factor) const noexcept;
    };

    /** The count's scores of a stretch: the counted profiles on all its notes plus the fitted
        ones on its upper notes and bass apart, each mode with its lean. */
    static KeyScores countedAndFittedScores (const Notes& notes) noexcept;

    void chooseShownKey (const KeyScores& smoothed, float elapsedSeconds) noexcept;
    void switchTo (int keyCode, const Notes& countFrom) noexcept;
    void followTheCount (float elapsedSeconds) noexcept;
    bool followTheMusicSinceThePause (float elapsedSeconds) noexcept;

    Notes recent;        // the last few seconds (4 s time constant), a mean
    Notes sinceChange;   // summed since the last change
    float recentCoef = 1.0f;
    float framesPerRecent = 0.0f;

    KeyScores lead {};                        // each key's lead over the held one, summed over time
    KeyScores closeLead {};                   // the same beyond a smaller allowance
    int shown = -1;                           // key code, -1 before the first decision
    int held = -1;                            // the key of the opening, the settling or the last switch
    int countedKey = -1;                      // the count's best key while it is not the shown one
    float countedSeconds = 0.0f;              // for how long it has been so
    float openingSeconds = 0.0f;
    bool keyShownYet = false;   // once the opening has shown a key, it is always shown
    float settlingSeconds = 0.0f;

    float silentSeconds = 0.0f;      // frames in a row without a peak
    float rehearingSeconds = 0.0f;   // left of hearing the music since a pause afresh
    Notes sincePause;
    int pauseKey = -1;              // the best key since the pause while it is not the shown one
    float pauseKeySeconds = 0.0f;   // for how long it has been so
};

} // namespace merok
