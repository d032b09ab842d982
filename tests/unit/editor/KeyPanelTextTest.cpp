/*
 * Checks the texts and the meter value that the key panel shows, in English and French. Keys and
 * chords share one numbering: 0 to 11 are the major ones upward from C, 12 to 23 the minor ones,
 * and -1 means none. The functions take plain values and return strings or numbers, so the tests
 * are mostly tables of inputs and expected results, with extra attention to rounding, missing keys
 * and NaN.
 */
#include "editor/KeyPanelText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kt = merok::keytext;

namespace
{
    // Expected texts with bytes above 127 must go through this, because a juce::String made from a
    // plain char pointer expects ASCII.
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
}

// The degree counts scale steps from 0 and depends on the chord's root alone, while the numeral's
// case follows the chord's quality. Example: chord 21 has root 21 - 12 = 9, A, which is the sixth
// step of C major, so the result is 5 and "vi". A root outside the scale gives -1.
TEST (KeyPanelText, degreeOfAChordFollowsTheScaleOfTheKeyWhateverItsQuality)
{
    struct Case { int key, chord; int degree; const char* numeral; };
    // In A minor both F minor (17) and F-sharp minor (18) read "vi": F lies in the scale, eight
    // semitones up, and F-sharp does not. Only the degree, 5 or -1, tells them apart.
    const Case cases[] {
        { 0, 0, 0, "I" },       // C major: C
        { 0, 21, 5, "vi" },     // Am
        { 0, 14, 1, "ii" },     // Dm
        { 0, 7, 4, "V" },       // G
        { 0, 23, 6, "vii" },    // Bm (the root is the seventh step)
        { 0, 10, -1, "bVII" },  // Bb: borrowed
        { 0, 15, -1, "biii" },  // E-flat minor: borrowed, lower case
        { 0, 18, -1, "#iv" },   // F-sharp minor
        { 0, 8, -1, "bVI" },
        { 21, 7, 6, "VII" },    // A minor: G
        { 21, 4, 4, "V" },      // A minor: E major is the fifth step
        { 21, 0, 2, "III" },    // C major chord in A minor
        { 21, 17, 5, "vi" },    // F minor chord: the sixth step in A minor
        { 21, 18, -1, "vi" },   // F-sharp minor chord in A minor: borrowed (major sixth)
        { 21, 11, 1, "II" },
        { 15, 3, 0, "I" },      // E-flat major
        { 18, 13, 4, "v" },     // F-sharp minor: C-sharp minor
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " / " + juce::String (c.chord));
        EXPECT_EQ (kt::scaleDegree (c.chord, c.key), c.degree);
        EXPECT_EQ (kt::degreeNumeral (c.chord, c.key), juce::String (c.numeral));
    }

    // Without a key the degree is -1, the same as for a borrowed chord; the empty numeral is what
    // sets the two cases apart.
    EXPECT_EQ (kt::scaleDegree (0, -1), -1);
    EXPECT_EQ (kt::degreeNumeral (0, -1), "");
    EXPECT_EQ (kt::degreeNumeral (-1, 0), "");
    EXPECT_EQ (kt::degreeCaption (false, false), "degree");
    EXPECT_EQ (kt::degreeCaption (true, false), "borrowed");
    EXPECT_EQ (kt::degreeCaption (false, true), utf8 ("degr\xc3\xa9"));
    EXPECT_EQ (kt::degreeCaption (true, true), utf8 ("emprunt\xc3\xa9"));
}

TEST (KeyPanelText, keySpellingScaleAndRelativeKeyInBothLanguages)
{
    struct Case { int key; bool french; const char* tonic; const char* mode; const char* scale; const char* relative; };
    // The relative key lies three semitones below a major tonic and three above a minor one: Eb
    // (3) gives C minor, and Bb minor (22) gives Db major. Accidentals follow the key, so a scale
    // uses either sharps or flats.
    const Case cases[] {
        { 0, false, "C", "MAJOR", "C  D  E  F  G  A  B", "relative Am" },
        { 0, true, "Do", "MAJEUR", "Do  R\xc3\xa9  Mi  Fa  Sol  La  Si", "relative La m" },
        { 3, false, "Eb", "MAJOR", "Eb  F  G  Ab  Bb  C  D", "relative Cm" },
        { 3, true, "Mib", "MAJEUR", "Mib  Fa  Sol  Lab  Sib  Do  R\xc3\xa9", "relative Do m" },
        { 18, false, "F#", "MINOR", "F#  G#  A  B  C#  D  E", "relative A maj" },
        { 21, false, "A", "MINOR", "A  B  C  D  E  F  G", "relative C maj" },
        { 21, true, "La", "MINEUR", "La  Si  Do  R\xc3\xa9  Mi  Fa  Sol", "relative Do maj." },
        { 22, false, "Bb", "MINOR", "Bb  C  Db  Eb  F  Gb  Ab", "relative Db maj" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_EQ (kt::tonicName (c.key, c.french), utf8 (c.tonic));
        EXPECT_EQ (kt::modeName (c.key, c.french), utf8 (c.mode));
        EXPECT_EQ (kt::scaleNotes (c.key, c.french), utf8 (c.scale));
        EXPECT_EQ (kt::relativeKey (c.key, c.french), utf8 (c.relative));
    }
}

TEST (KeyPanelText, chordNamesUseTheKeySpellingOrTheFixedNamesWithoutAKey)
{
    // The arguments are the chord, the key and the French flag. The key decides the spelling:
    // chord 10 is A# in C major but Bb when there is no key.
    EXPECT_EQ (kt::chordName (21, 0, false), "Am");
    EXPECT_EQ (kt::chordName (21, 0, true), "La m");
    EXPECT_EQ (kt::chordName (10, 0, false), "A#");    // C major writes sharps
    EXPECT_EQ (kt::chordName (10, -1, false), "Bb");   // no key: the fixed names
    EXPECT_EQ (kt::chordName (8, 3, false), "Ab");
    EXPECT_EQ (kt::chordName (3, -1, true), "Mib");
    EXPECT_EQ (kt::chordName (-1, 0, false), "");
}

TEST (KeyPanelText, numberFormats)
{
    struct Case { float cents; const char* en; const char* fr; const char* hzEn; const char* hzFr; };
    // The sign is chosen after rounding to one decimal, so -0.04 shows as 0.0 with no minus, while
    // -0.06 shows as -0.1. The reference is 440 x 2^(cents / 1200): 5 cents give 441.27, shown as
    // 441.3.
    const Case tunings[] {
        { 0.0f, "0.0 c", "0,0 c", "A = 440.0 Hz", "La = 440,0 Hz" },
        { 0.04f, "0.0 c", "0,0 c", "A = 440.0 Hz", "La = 440,0 Hz" },
        { -0.04f, "0.0 c", "0,0 c", "A = 440.0 Hz", "La = 440,0 Hz" },
        { -0.06f, "-0.1 c", "-0,1 c", "A = 440.0 Hz", "La = 440,0 Hz" },
        { 3.2f, "+3.2 c", "+3,2 c", "A = 440.8 Hz", "La = 440,8 Hz" },
        { 5.0f, "+5.0 c", "+5,0 c", "A = 441.3 Hz", "La = 441,3 Hz" },
        { -12.5f, "-12.5 c", "-12,5 c", "A = 436.8 Hz", "La = 436,8 Hz" },
    };

    for (const auto& c : tunings)
    {
        SCOPED_TRACE (c.cents);
        EXPECT_EQ (kt::tuningOffset (c.cents, false), c.en);
        EXPECT_EQ (kt::tuningOffset (c.cents, true), c.fr);
        EXPECT_EQ (kt::tuningReference (true, c.cents, false), c.hzEn);
        EXPECT_EQ (kt::tuningReference (true, c.cents, true), c.hzFr);
    }
    // With the first argument false the 12 cents are ignored, and 440 is written without a
    // decimal.
    EXPECT_EQ (kt::tuningReference (false, 12.0f, false), "A = 440 Hz");
    EXPECT_EQ (kt::tuningReference (false, 12.0f, true), "La = 440 Hz");
    EXPECT_EQ (kt::tuningOffset (std::nanf (""), false), "0.0 c");

    EXPECT_EQ (kt::confidencePercent (0.87f), "87 %");
    // Rounded to the nearest percent, 49.9 becomes 50; values outside 0 to 1 are held at the ends,
    // and NaN counts as 0.
    EXPECT_EQ (kt::confidencePercent (0.499f), "50 %");
    EXPECT_EQ (kt::confidencePercent (1.3f), "100 %");
    EXPECT_EQ (kt::confidencePercent (-0.2f), "0 %");
    EXPECT_EQ (kt::confidencePercent (std::nanf ("")), "0 %");

    EXPECT_EQ (kt::frequency (35.0f, false), "35 Hz");
    // The unit is chosen before rounding: 999.6 is still below 1000, so it stays in Hz although it
    // is shown as 1000.
    EXPECT_EQ (kt::frequency (999.6f, false), "1000 Hz");
    EXPECT_EQ (kt::frequency (1000.0f, false), "1.0 kHz");
    EXPECT_EQ (kt::frequency (12500.0f, true), "12,5 kHz");
}

TEST (KeyPanelText, filterSummaryNamesOnlyTheFiltersThatAct)
{
    const auto dot = utf8 ("   \xc2\xb7   ");
    // 21 Hz and 19000 Hz themselves still count as open. The test is made on the exact value, so
    // 18999 Hz is listed even though it is shown as 19,0 kHz.
    EXPECT_EQ (kt::filterSummary (21.0f, 19000.0f, false), "filter open");
    EXPECT_EQ (kt::filterSummary (20.0f, 20000.0f, true), "filtre ouvert");
    EXPECT_EQ (kt::filterSummary (35.0f, 12500.0f, false), "HP 35 Hz" + dot + "LP 12.5 kHz");
    EXPECT_EQ (kt::filterSummary (21.5f, 19000.0f, false), "HP 22 Hz");
    EXPECT_EQ (kt::filterSummary (21.0f, 18999.0f, true), "LP 19,0 kHz");
}

TEST (KeyPanelText, levelMeterSpansMinus54To0dBFS)
{
    // The input is a linear level, placed on the scale as (dB + 54) / 54: -27 dB falls halfway. A
    // level of 0 has no finite decibel value and must give 0, levels above 1 stop at 1, and NaN
    // gives an empty meter.
    EXPECT_FLOAT_EQ (kt::levelFraction (0.0f), 0.0f);
    EXPECT_NEAR (kt::levelFraction (std::pow (10.0f, -27.0f / 20.0f)), 0.5f, 1e-4f);
    EXPECT_NEAR (kt::levelFraction (1.0f), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ (kt::levelFraction (4.0f), 1.0f);
    EXPECT_FLOAT_EQ (kt::levelFraction (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_FLOAT_EQ (kt::levelFraction (std::nanf ("")), 0.0f);
}

TEST (KeyPanelText, footerAndPickLineCarryTheLinkName)
{
    // The footer takes no language flag, so the same text serves both languages; the sentence in
    // pickThisTrack is translated, with the link name unchanged between the quotation marks.
    EXPECT_EQ (kt::footer ("Bass"), utf8 ("[ Bass ]   \xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x96\xb6   SIDECHAIN   \xe2\x96\xb6   Ostrel \xc2\xb7 Verzo \xc2\xb7 Lyrant"));
    EXPECT_EQ (kt::pickThisTrack ("Bass", false), utf8 ("Pick \xc2\xab Bass \xc2\xbb in the Sidechain list of Ostrel, Verzo or Lyrant."));
    EXPECT_EQ (kt::pickThisTrack ("Bass", true), utf8 ("Choisis \xc2\xab Bass \xc2\xbb dans la liste Sidechain de Ostrel, Verzo ou Lyrant."));
}
