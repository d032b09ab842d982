#include "KeyDecision.h"

#include <algorithm>
#include <cmath>

namespace merok
{

namespace
{
    constexpr float recentSeconds = 4.0f;
    constexpr float firstKeyAfter = 0.75f;      // seconds of music heard before a key is shown,
    constexpr float clearOpeningLead = 0.15f;   // unless it leads every other by this much
    constexpr float openingLength = 2.0f;
    constexpr float leadAllowance = 0.35f;     // correlation a challenger must exceed the shown key by
    constexpr float farLeadAllowance = 0.2f;   // the same for a key three or more fifths away
    constexpr int farFifths = 3;
    constexpr float leadToSwitch = 3.0f;         // correlation x seconds beyond the allowance
    constexpr float closeLeadAllowance = 0.1f;   // the same for a close key (a fifth away, the relative)
    constexpr float closeLeadToSwitch = 4.0f;
    constexpr float settlingLength = 20.0f;
    constexpr float harmonicWeight = 0.5f;   // of a peak taken for a harmonic, in the count
    constexpr float fittedWeight = 1.0f;     // of the fitted profiles' scores, beside the counted ones'
    // The count's best score: the counted correlation plus the fitted ones, each at most 1.
    constexpr float countScoreTop = 1.0f + fittedWeight * (1.0f + fittedBassWeight);
    constexpr float countHold = 10.0f;       // seconds the count must name another key for
    constexpr float relativeMajorMargin = 0.5f;
    constexpr float parallelMajorMargin = 0.2f;
    // A tonic's 5th harmonic sounds its major third; where it is not found as a harmonic (its
    // fundamental below the fold, a distorted or a bass tone) it counts as a played note and
    // leans every piece towards the major. Minor keys get this back in the counted profiles'
    // scores. The fitted profiles lean the other way: their minor tonic stands out more.
    constexpr float countedMinorLean = 0.04f;
    constexpr float fittedMinorLean = -0.05f;
    constexpr float shortestPause = 1.0f;   // seconds without a note
    constexpr float rehearingLength = 8.0f;
    constexpr float pauseKeyHold = 1.0f;

    int relativeMajorOf (int minorKeyCode) noexcept { return (minorKeyCode - 12 + 3) % 12; }
    int parallelMajorOf (int minorKeyCode) noexcept { return minorKeyCode - 12; }

    /** A key's place on the circle of fifths (a minor key at its relative major's): C 0, G 1, ... */
    int fifthsOf (int keyCode) noexcept { return ((keyCode < 12 ? keyCode : keyCode - 12 + 3) * 7) % 12; }

    int fifthsBetween (int a, int b) noexcept
    {
        const int d = std::abs (fifthsOf (a) - fifthsOf (b));
        return std::min (d, 12 - d);
    }

    using Allowance = float (*) (int keyCode, int held);

    /** Adds each key's lead over the held one beyond its allowance, a lead never below 0;
        returns the key with the largest. */
    int updateLeads (KeyScores& leads, const KeyScores& scores, int held, Allowance allowance, float elapsedSeconds) noexcept
    {
        int leader = held;
        for (size_t k = 0; k < leads.size(); ++k)
        {
            leads[k] = (int) k == held ? 0.0f
                                       : std::max (0.0f, leads[k] + (scores[k] - scores[(size_t) held] - allowance ((int) k, held)) * elapsedSeconds);
            if (leads[k] > leads[(size_t) leader])
                leader = (int) k;
        }
        return leader;
    }

    /** How far the key's score lies above the best of the other 23. */
    float leadOverTheOthers (const KeyScores& scores, int keyCode) noexcept
    {
        float others = -1.0f;
        for (size_t k = 0; k < scores.size(); ++k)
            if ((int) k != keyCode)
                others = std::max (others, scores[k]);
        return scores[(size_t) keyCode] - others;
    }

    std::array<float, 12> sum (const std::array<float, 12>& a, const std::array<float, 12>& b) noexcept
    {
        std::array<float, 12> s;
        for (size_t i = 0; i < 12; ++i)
            s[i] = a[i] + b[i];
        return s;
    }
}

void KeyDecision::Notes::add (const FrameFold& fold, float weight, float kept) noexcept
{
    for (size_t i = 0; i < 12; ++i)
    {
        all[i] = kept * all[i] + weight * (fold.chroma[i] + fold.bass[i]);
        upper[i] = kept * upper[i] + weight * (fold.chroma[i] + harmonicWeight * fold.harmonics[i]);
        bass[i] = kept * bass[i] + weight * fold.bass[i];
    }
}

KeyDecision::Notes KeyDecision::Notes::scaled (float factor) const noexcept
{
    Notes notes;
    for (size_t i = 0; i < 12; ++i)
    {
        notes.all[i] = factor * all[i];
        notes.upper[i] = factor * upper[i];
        notes.bass[i] = factor * bass[i];
    }
    return notes;
}

void KeyDecision::addFrame (const FrameFold& fold, float hopSeconds) noexcept
{
    recentCoef = std::exp (-hopSeconds / recentSeconds);
    framesPerRecent = recentSeconds / hopSeconds;

    recent.add (fold, 1.0f - recentCoef, recentCoef);
    sinceChange.add (fold);

    if (! (fold.peakWeight > 0.0f))
    {
        silentSeconds += hopSeconds;
        return;
    }

    if (silentSeconds >= shortestPause && shown >= 0)
    {
        rehearingSeconds = rehearingLength;
        sincePause = {};
        pauseKey = -1;
    }
    silentSeconds = 0.0f;

    if (rehearingSeconds > 0.0f)
        sincePause.add (fold);
}

KeyEstimate KeyDecision::decide (const std::array<float, 12>& smoothedChroma, float tonalShare, KeyEstimate previous, float elapsedSeconds) noexcept
{
    float total = 0.0f;
    for (auto v : smoothedChroma)
        total += v;

    if (total <= 1e-9f || ! (tonalShare >= leastTonalShare))
        return { previous.tonic, previous.minor, 0.0f };

    const auto smoothed = keyScores (smoothedChroma);
    openingSeconds += elapsedSeconds;

    chooseShownKey (smoothed, elapsedSeconds);
    // The first moments of music mostly hold a chord or two, whose key changes soon after: a key
    // shows then only where it stands clear of every other.
    if (! keyShownYet)
    {
        if (openingSeconds < firstKeyAfter && leadOverTheOthers (smoothed, shown) <= clearOpeningLead)
            return { previous.tonic, previous.minor, 0.0f };
        keyShownYet = true;
    }

    // A key the count chose may fit the counted profiles far better than the listeners', and a
    // key taken after a pause or a change fits the music since then better than the smoothed
    // chroma, which still holds the music before it. A dense mix's key may fit only the count.
    const float fit = std::max ({ smoothed[(size_t) shown], countedKeyScores (smoothedChroma)[(size_t) shown],
                                  keyScores (sinceChange.all)[(size_t) shown],
                                  countedAndFittedScores (sinceChange)[(size_t) shown] / countScoreTop });
    return { shown % 12, shown >= 12, confidenceOf (fit) };
}

void KeyDecision::chooseShownKey (const KeyScores& smoothed, float elapsedSeconds) noexcept
{
    if (rehearingSeconds > 0.0f && followTheMusicSinceThePause (elapsedSeconds))
        return;

    if (shown < 0 || openingSeconds < openingLength)
    {
        shown = held = bestKey (smoothed);
        return;
    }

    if (settlingSeconds > 0.0f)
    {
        settlingSeconds -= elapsedSeconds;
        shown = held = bestKey (countedAndFittedScores (sinceChange));
        return;
    }

    const auto recentScores = keyScores (recent.all);
    // A key three fifths away or more differs from the held one in three notes or more: its
    // lead is rarely a passage leaning elsewhere, and a modulation there is followed sooner.
    const int challenger = updateLeads (
        lead, recentScores, held, [] (int k, int from)
        { return fifthsBetween (k, from) >= farFifths ? farLeadAllowance : leadAllowance; },
        elapsedSeconds);
    const int closeChallenger = updateLeads (
        closeLead, recentScores, held, [] (int, int)
        { return closeLeadAllowance; },
        elapsedSeconds);

    if (lead[(size_t) challenger] > leadToSwitch)
        switchTo (challenger, recent.scaled (framesPerRecent));   // the new key's count starts from the last few seconds
    else if (closeLead[(size_t) closeChallenger] > closeLeadToSwitch)
        switchTo (closeChallenger, recent.scaled (framesPerRecent));
    else
        followTheCount (elapsedSeconds);
}

void KeyDecision::switchTo (int keyCode, const Notes& countFrom) noexcept
{
    shown = held = keyCode;
    lead.fill (0.0f);
    closeLead.fill (0.0f);
    settlingSeconds = settlingLength;
    sinceChange = countFrom;
    countedKey = -1;
    rehearingSeconds = 0.0f;
}

bool KeyDecision::followTheMusicSinceThePause (float elapsedSeconds) noexcept
{
    rehearingSeconds -= elapsedSeconds;

    const int best = bestKey (keyScores (sincePause.all));
    if (best == shown)
    {
        pauseKey = -1;
        return false;
    }

    pauseKeySeconds = best == pauseKey ? pauseKeySeconds + elapsedSeconds : elapsedSeconds;
    pauseKey = best;
    if (pauseKeySeconds < pauseKeyHold)
        return false;

    switchTo (best, sincePause);
    return true;
}

KeyScores KeyDecision::countedAndFittedScores (const Notes& notes) noexcept
{
    auto scores = countedKeyScores (sum (notes.upper, notes.bass));
    const auto fitted = fittedKeyScores (notes.upper, notes.bass);
    for (size_t k = 0; k < scores.size(); ++k)
        scores[k] += fittedWeight * fitted[k] + (k >= 12 ? countedMinorLean + fittedWeight * fittedMinorLean : 0.0f);
    return scores;
}

void KeyDecision::followTheCount (float elapsedSeconds) noexcept
{
    const auto scores = countedAndFittedScores (sinceChange);
    const int best = bestKey (scores);

    // A minor piece's bright sixth and raised seventh, and a held major chord, pull a long count
    // towards the relative or the parallel major: leaving a minor key for them takes a margin.
    float margin = 0.0f;
    if (shown >= 12 && best == relativeMajorOf (shown))
        margin = relativeMajorMargin;
    else if (shown >= 12 && best == parallelMajorOf (shown))
        margin = parallelMajorMargin;

    if (best == shown || scores[(size_t) best] - scores[(size_t) shown] <= margin)
    {
        countedKey = -1;
        return;
    }

    countedSeconds = best == countedKey ? countedSeconds + elapsedSeconds : elapsedSeconds;
    countedKey = best;
    if (countedSeconds >= countHold)
    {
        shown = best;
        countedKey = -1;
    }
}

} // namespace merok
