/*
 * Measures how the key the plug-in shows behaves over rendered pieces, key changes, noise and
 * damaged signals. evaluateKeyDecision renders each piece to samples, keysShown turns the samples
 * into a list of publications, and the add methods fold such lists into counters and vectors. The
 * shares, the medians and the report are computed from these on request, so they can be asked for
 * after any number of additions. The undamaged run of a piece is scored itself and is also the
 * reference for its offset and stray runs.
 */
#include "KeyDecisionFigures.h"
#include "KeyTestSet.h"
#include "OfflineRun.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardix::test
{

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    // Sorts its own copy, so the caller's vector keeps its order. An even count averages the two
    // middle values, {1, 2, 4, 9} giving 3.
    double median (std::vector<double> values)
    {
        if (values.empty())
            return std::numeric_limits<double>::quiet_NaN();
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    double share (int part, int whole) { return whole > 0 ? (double) part / whole : 0.0; }

    // An empty run reads as -1, so two empty runs compare as the same key.
    int keyAtEnd (const std::vector<KeyShown>& shown) { return shown.empty() ? -1 : shown.back().keyCode; }
}

std::vector<KeyShown> keysShown (const std::vector<float>& audio)
{
    analyse::OfflineRun run (rate);
    juce::AudioBuffer<float> block (1, blockSize);
    std::vector<KeyShown> shown;
    const analyse::RunEvents events { [&] (const analyse::Publication& p) { shown.push_back ({ p.time, p.keyCode, p.confidence }); }, {} };

    for (size_t start = 0; start < audio.size(); start += blockSize)
    {
        // The last block is cut to what remains: 1000 samples make blocks of 512 and 488, so no
        // padding is analysed.
        const int n = (int) std::min ((size_t) blockSize, audio.size() - start);
        block.setSize (1, n, false, false, true);
        block.copyFrom (0, 0, audio.data() + start, n);
        run.process (block, events);
    }
    // Takes the same events as the blocks, so a publication made while finishing still lands in
    // the list.
    run.finish (events);

    return shown;
}

void KeyDecisionFigures::addPiece (const std::vector<KeyShown>& shown, int keyCode, const juce::String& name)
{
    ++pieces;
    if (keyAtEnd (shown) == keyCode)
        ++rightAtEnd;
    else
        misses.add (name + " ends on " + juce::String (keyAtEnd (shown)));

    int changes = 0;
    // Infinity stays when no publication has a key, so such a piece ranks last in the median
    // instead of dropping out of it.
    double firstKey = std::numeric_limits<double>::infinity();

    for (size_t i = 0; i < shown.size(); ++i)
    {
        if (shown[i].keyCode >= 0)
            firstKey = std::min (firstKey, shown[i].time);
        if (shown[i].time <= 5.0)
            continue;

        ++shownAfter5s;
        rightAfter5s += shown[i].keyCode == keyCode ? 1 : 0;
        // The look back reaches the previous publication even if that lies within the first 5 s,
        // and a switch to or from no key counts as a change.
        changes += i > 0 && shown[i].keyCode != shown[i - 1].keyCode ? 1 : 0;
    }

    changesAfter5s.push_back (changes);
    firstKeySeconds.push_back (firstKey);
}

void KeyDecisionFigures::addPair (const std::vector<KeyShown>& shown, double changeSeconds, int secondKey, const juce::String& name)
{
    // The first match at or after the change ends the search, so losing the second key later has
    // no effect. A change at 30.2 s and a first match at 32.0 s give a delay of 1.8 s. Both
    // outcomes store one delay, which keeps the vector as long as the number of pairs.
    for (const auto& s : shown)
        if (s.time >= changeSeconds && s.keyCode == secondKey)
        {
            secondKeyDelays.push_back (s.time - changeSeconds);
            if (s.time - changeSeconds > 15.0)
                misses.add (name + " shows its second key after " + juce::String (s.time - changeSeconds, 1) + " s");
            return;
        }

    // Real delays are zero or more, so -1 stays distinct from them in the share, the median and
    // the report.
    secondKeyDelays.push_back (-1.0);
    misses.add (name + " never shows its second key (ends on " + juce::String (keyAtEnd (shown)) + ")");
}

void KeyDecisionFigures::addNoise (const std::vector<KeyShown>& shown)
{
    for (const auto& s : shown)
    {
        ++noisePublications;
        if (s.keyCode < 0)
            ++noiseWithoutKey;
        else
            noiseLargestConfidence = std::max (noiseLargestConfidence, s.confidence);
    }
}

void KeyDecisionFigures::addOffset (const std::vector<KeyShown>& clean, const std::vector<KeyShown>& offset)
{
    ++offsetPieces;
    offsetSameKey += keyAtEnd (clean) == keyAtEnd (offset) ? 1 : 0;
}

void KeyDecisionFigures::addStray (const std::vector<KeyShown>& clean, const std::vector<KeyShown>& hit, double hitSeconds)
{
    ++strayRuns;
    // Starting at the hit makes a run without differences score 0 and keeps a difference before
    // the hit from counting.
    double lastDifference = hitSeconds;

    // Publications are paired by index, which relies on both runs having the same length. With the
    // hit at 10 s and the last difference at 13.5 s the run scores 3.5 s, even if the keys agreed
    // for a while in between.
    for (size_t i = 0; i < std::min (clean.size(), hit.size()); ++i)
        if (clean[i].keyCode != hit[i].keyCode || ! std::isfinite (hit[i].confidence))
            lastDifference = std::max (lastDifference, hit[i].time);

    strayWorstSeconds = std::max (strayWorstSeconds, lastDifference - hitSeconds);
    strayNotRecovered += keyAtEnd (clean) == keyAtEnd (hit) && std::isfinite (hit.back().confidence) ? 0 : 1;
}

double KeyDecisionFigures::rightAtEndShare() const { return share (rightAtEnd, pieces); }
double KeyDecisionFigures::rightAfter5sShare() const { return share (rightAfter5s, shownAfter5s); }
double KeyDecisionFigures::noiseWithoutKeyShare() const { return share (noiseWithoutKey, noisePublications); }

double KeyDecisionFigures::medianChangesAfter5s() const
{
    // The counts become doubles so that an even number of pieces can give a half, such as 1.5 for
    // {1, 2}.
    return median (std::vector<double> (changesAfter5s.begin(), changesAfter5s.end()));
}

double KeyDecisionFigures::medianFirstKeySeconds() const { return median (firstKeySeconds); }

double KeyDecisionFigures::secondKeyWithin15sShare() const
{
    // Pairs that never show the second key fail the first test but stay in the total, so they
    // lower this share, while medianSecondKeyDelay leaves them out.
    const auto within = std::count_if (secondKeyDelays.begin(), secondKeyDelays.end(), [] (double d) { return d >= 0.0 && d <= 15.0; });
    return share ((int) within, (int) secondKeyDelays.size());
}

double KeyDecisionFigures::medianSecondKeyDelay() const
{
    std::vector<double> shown;
    std::copy_if (secondKeyDelays.begin(), secondKeyDelays.end(), std::back_inserter (shown), [] (double d) { return d >= 0.0; });
    return median (shown);
}

juce::String KeyDecisionFigures::report() const
{
    const auto maxChanges = changesAfter5s.empty() ? 0 : *std::max_element (changesAfter5s.begin(), changesAfter5s.end());
    // The exact comparison works because addPair stores the literal -1.0 and no arithmetic touches
    // it.
    const auto never = std::count (secondKeyDelays.begin(), secondKeyDelays.end(), -1.0);
    juce::String r;
    r << "pieces " << pieces << ": key at the end right " << juce::String (100.0 * rightAtEndShare(), 1) << " %, "
      << "publications after 5 s right " << juce::String (100.0 * rightAfter5sShare(), 1) << " %, "
      << "key changes after 5 s median " << medianChangesAfter5s() << " (max " << maxChanges << "), "
      << "first key median " << juce::String (medianFirstKeySeconds(), 2) << " s\n"
      << "pairs " << (int) secondKeyDelays.size() << ": second key within 15 s " << juce::String (100.0 * secondKeyWithin15sShare(), 1)
      << " %, median delay " << juce::String (medianSecondKeyDelay(), 1) << " s, never shown " << (int) never << "\n"
      << "noise: no key on " << noiseWithoutKey << " of " << noisePublications << " publications ("
      << juce::String (100.0 * noiseWithoutKeyShare(), 1) << " %), largest confidence shown " << juce::String (noiseLargestConfidence, 2) << "\n"
      << "DC offset 0.4: same key at the end " << offsetSameKey << " of " << offsetPieces << "\n"
      << "stray samples (1e20, inf, NaN): key changed for up to " << juce::String (strayWorstSeconds, 1) << " s, "
      << strayNotRecovered << " of " << strayRuns << " runs not back to the clean key\n";
    return r;
}

KeyDecisionFigures evaluateKeyDecision (const KeyDecisionSetSize& size)
{
    TempFolder temp;
    KeyDecisionFigures figures;
    auto render = [&] (const Piece& p) { return renderMidi (p.parts, p.bpm, temp.folder, "piece"); };

    const auto pieces = keyDecisionSet (size.piecesPerKey);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        auto audio = render (pieces[i]);
        // One failed rendering discards what was gathered so far, so a partial set cannot pass for
        // a full one.
        if (audio.empty())
            return {};

        const auto clean = keysShown (audio);
        figures.addPiece (clean, pieces[i].keyCode, pieces[i].name);

        if ((int) i < size.offsetPieces)
        {
            auto offset = audio;
            for (auto& x : offset)
                x += 0.4f;
            figures.addOffset (clean, keysShown (offset));
        }

        if ((int) i < size.strayPieces)
            for (float stray : { 1e20f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
            {
                auto hit = audio;
                constexpr double hitSeconds = 10.0;
                // 10 s at 44.1 kHz is sample 441000. The shortest piece of the set, 16 waltz bars
                // of 3 beats at 132 BPM, has about 21.8 s of music, so the index falls inside it.
                hit[(size_t) (hitSeconds * rate)] = stray;
                figures.addStray (clean, keysShown (hit), hitSeconds);
            }
    }

    for (const auto& pair : keyChangePairs (size.pairs))
    {
        auto audio = render (pair.first);
        const auto second = render (pair.second);
        if (audio.empty() || second.empty())
            return {};

        // The change is timed by the length of the first rendering, so a tail after its last bar
        // still belongs to the first key.
        const double change = (double) audio.size() / rate;
        audio.insert (audio.end(), second.begin(), second.end());
        figures.addPair (keysShown (audio), change, pair.second.keyCode, pair.first.name + " then " + pair.second.name);
    }

    int seed = 1;
    for (bool pink : { true, false })
        for (float rms : { 0.1f, 0.01f })
            figures.addNoise (keysShown (noise (pink, size.noiseSeconds, rms, seed++)));

    return figures;
}

} // namespace ardix::test
