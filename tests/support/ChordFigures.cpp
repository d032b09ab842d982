/*
 * Plays test audio through the offline processor, notes the chord it publishes after each block,
 * and scores those readings against the chords the song was written with. The add methods update
 * the counters and keep each song's readings, from which the share methods work out their figures
 * anew at every call. Songs are held by address, so they must outlive the ChordFigures object.
 */
#include "ChordFigures.h"
#include "OfflineRun.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ardix::test
{

namespace
{
    constexpr double unscoredStart = 2.0;   // seconds of each song before readings count
}

// Gives one code per full block; samples left over at the end are dropped. Reading i is timed at
// the end of its block, so the first stands at 512 / 44100 s, about 11.6 ms.
ChordReadings chordsShown (const std::vector<float>& audio)
{
    analyse::OfflineRun run (ChordReadings::rate);
    ChordReadings readings;
    readings.latencySamples = run.processor().chordLatency();
    juce::AudioBuffer<float> block (1, ChordReadings::blockSize);

    for (size_t start = 0; start + ChordReadings::blockSize <= audio.size(); start += ChordReadings::blockSize)
    {
        block.copyFrom (0, 0, audio.data() + start, ChordReadings::blockSize);
        run.process (block, {});
        readings.codes.push_back (run.processor().published().chordCode);
    }
    return readings;
}

// The song needs at least one chord, because its last span marks where the tail begins.
void ChordFigures::addSong (const ChordSong& song, const ChordReadings& shown)
{
    songs.push_back ({ &song, shown });
    const double end = song.chords.back().end;

    // Starts at 1 because the first chord follows no other and so is not a change.
    for (size_t k = 1; k < song.chords.size(); ++k)
    {
        const auto& span = song.chords[k];
        // Counted before the code test below, so a change to a sus chord is a true change although
        // it gets no delay. The 2 s limit applies to this count and not to the delays.
        if (span.start > unscoredStart)
            ++trueChanges;
        if (span.code < 0)
            continue;

        // Stays infinite when the chord is not shown before its span ends. Such changes then sort
        // last and push the percentiles up instead of vanishing from them.
        double delay = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < shown.codes.size(); ++i)
        {
            const double t = shown.timeOf (i);
            if (t < span.start)
                continue;
            if (t >= span.end)
                break;
            // A chord already on display when its span starts matches at the first reading inside
            // it, which gives a delay of less than one block.
            if (shown.codes[i] == span.code)
            {
                delay = t - span.start;
                break;
            }
        }
        changeDelays.push_back (delay);
    }

    for (size_t i = 1; i < shown.codes.size(); ++i)
        if (shown.timeOf (i) > unscoredStart && shown.timeOf (i) < end && shown.codes[i] != shown.codes[i - 1])
        {
            ++shownChanges;
            shownChangesToNone += shown.codes[i] < 0 ? 1 : 0;
            shownChangesInSus += song.chordAt (shown.timeOf (i)) == ChordSpan::unscored ? 1 : 0;
        }

    for (size_t i = 0; i < shown.codes.size(); ++i)
    {
        const int truth = song.chordAt (shown.timeOf (i));
        if (shown.timeOf (i) < unscoredStart || truth < 0 || shown.codes[i] == truth)
            continue;
        const int c = shown.codes[i];
        // Codes 0 to 11 are major and 12 to 23 minor, with the root in code % 12. For a true C
        // major (0), a shown C minor (12) has the same root and is kind 1, and A minor (21) has
        // root 9 = (0 + 9) % 12 and is kind 2. The negative test comes first, so the remainders
        // see real chords only.
        const auto kind = c < 0 ? 0 : (c % 12 == truth % 12 ? 1 : ((c < 12) != (truth < 12) && (c % 12 == (truth + 9) % 12 || c % 12 == (truth + 3) % 12) ? 2 : 3));
        ++wrongReadings[(size_t) kind];
    }
}

void ChordFigures::addNoChord (const ChordReadings& shown, const juce::String& name)
{
    const auto none = (int) std::count (shown.codes.begin(), shown.codes.end(), -1);
    // The raw counts are summed so that the report weights every reading alike, whatever the
    // length of its signal. The line's own percentage divides by at least 1, so an empty signal
    // gives 0 %.
    noChordReadings += (int) shown.codes.size();
    noChordRight += none;
    noChordLines.add (name + ": no chord on " + juce::String (100.0 * none / juce::jmax<size_t> (1, shown.codes.size()), 1) + " %");
}

// With a delay of 0.5 s, the reading at 10.0 s is compared with the chord at 9.5 s. The 2 s limit
// applies to the time of the reading, not to the shifted time. Readings of all songs are pooled,
// so long songs weigh more, and the result is 0 when nothing can be scored.
double ChordFigures::shiftedShare (double delaySeconds) const
{
    long right = 0, counted = 0;
    for (const auto& [song, shown] : songs)
        for (size_t i = 0; i < shown.codes.size(); ++i)
        {
            const double t = shown.timeOf (i);
            const int truth = song->chordAt (t - delaySeconds);
            if (t < unscoredStart || truth < 0)
                continue;
            ++counted;
            right += shown.codes[i] == truth ? 1 : 0;
        }
    return counted > 0 ? (double) right / (double) counted : 0.0;
}

double ChordFigures::heardShare() const { return shiftedShare (0.0); }

double ChordFigures::bestDelay() const
{
    // Delays are tried in whole blocks, from 0 up to step 129, about 1.498 s. The start at -1 lets
    // step 0 win even with a share of 0, and the strict comparison keeps the shortest of equal
    // delays.
    double best = 0.0, bestShare = -1.0;
    for (int step = 0; step * ChordReadings::blockSize <= 1.5 * ChordReadings::rate; ++step)
    {
        const double delay = step * ChordReadings::blockSize / ChordReadings::rate;
        if (const double share = shiftedShare (delay); share > bestShare)
        {
            bestShare = share;
            best = delay;
        }
    }
    return best;
}

double ChordFigures::filedShare() const
{
    // The latency of the first song stands for all of them, so the songs should come from
    // processors with the same latency.
    return songs.empty() ? 0.0 : shiftedShare ((double) songs.front().shown.latencySamples / ChordReadings::rate);
}

double ChordFigures::delayPercentile (double p) const
{
    if (changeDelays.empty())
        return 0.0;
    auto sorted = changeDelays;
    std::sort (sorted.begin(), sorted.end());
    // Takes an actual delay without interpolating: of 10 delays, 0.5 picks index 5 and 0.9 picks
    // index 9, so one chord never shown makes the 90th percentile infinite. The min keeps p = 1
    // inside the list.
    return sorted[std::min (sorted.size() - 1, (size_t) (p * (double) sorted.size()))];
}

double ChordFigures::changesPerTrueChange() const
{
    return trueChanges > 0 ? (double) shownChanges / trueChanges : 0.0;
}

juce::String ChordFigures::report() const
{
    const auto pct = [] (double share) { return juce::String (100.0 * share, 1) + " %"; };
    const auto seconds = [] (double s) { return std::isfinite (s) ? juce::String (s, 2) + " s" : juce::String ("never"); };
    // Kept in a variable because each call scores all the readings once per candidate delay.
    const double delay = bestDelay();
    int shown = 0;
    for (auto d : changeDelays)
        shown += std::isfinite (d) ? 1 : 0;

    juce::String text;
    text << "songs: " << (int) songs.size() << ", scored changes: " << (int) changeDelays.size() << "\n"
         << "shown chord = sounding chord (after 2 s):        " << pct (heardShare()) << "\n"
         << "the same, readings shifted back by " << juce::String (delay, 2) << " s:    " << pct (shiftedShare (delay)) << "\n"
         << "the same, shifted by the chord latency (" << juce::String ((double) (songs.empty() ? 0 : songs.front().shown.latencySamples) / ChordReadings::rate, 2)
         << " s, the cells): " << pct (filedShare()) << "\n"
         << "delay change -> display: median " << seconds (delayPercentile (0.5)) << ", 90th percentile "
         << seconds (delayPercentile (0.9)) << " (" << shown << " of " << (int) changeDelays.size() << " changes shown)\n"
         << "shown changes per true change: " << juce::String (changesPerTrueChange(), 2)
         << " (" << shownChanges << " / " << trueChanges << ", " << shownChangesToNone << " to no chord, " << shownChangesInSus << " during sus chords)\n"
         << "wrong readings: no chord " << wrongReadings[0] << ", other mode " << wrongReadings[1]
         << ", relative " << wrongReadings[2] << ", other " << wrongReadings[3] << "\n";
    if (noChordReadings > 0)
        text << "no chord shown on signals without one: " << pct ((double) noChordRight / noChordReadings) << "\n";
    for (const auto& line : noChordLines)
        text << "  " << line << "\n";
    return text;
}

} // namespace ardix::test
