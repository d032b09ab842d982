#include "ChordFigures.h"

#include <gtest/gtest.h>

using namespace ardix::test;

// A lean run of the chord evaluation (tests/eval/ChordEvaluation.cpp): six rendered band songs
// of different styles and tempi, through the processor as the offline analyser runs it. The
// figures are what a musician watching the chord box sees; the tracker does better over the
// 48 songs of the default set (86 % heard, 94 % along the timeline, a change shown after
// 0.21 s). These six songs are kept out of the fit of the score correction.
TEST (ChordAccuracy, renderedBandSongsAreNamedRightAndSoon)
{
    TempFolder temp;
    const auto set = chordTestSet (6, 11);
    ChordFigures figures;

    for (const auto& song : set)
    {
        const auto audio = renderMidi (song.parts, song.bpm, temp.folder, song.name);
        ASSERT_FALSE (audio.empty()) << song.name;
        figures.addSong (song, chordsShown (audio));
    }

    std::printf ("%s", figures.report().toRawUTF8());
    EXPECT_GT (figures.heardShare(), 0.8);
    EXPECT_GT (figures.filedShare(), 0.88) << "the chord cells, filed the chord latency earlier";
    EXPECT_LT (figures.delayPercentile (0.5), 0.25);
    EXPECT_LT (figures.changesPerTrueChange(), 1.3);
}
