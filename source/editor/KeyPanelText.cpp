/*
 * Turns the published numbers into the panel's texts, without state of its own. Keys and chords
 * share one code: 0 to 11 are major, 12 to 23 minor, and the code modulo 12 is the root in
 * semitones. The harmony functions rest on the interval between two such roots, the numeric ones
 * on a limited or rounded value. Input out of range mostly gives an empty string, and non-finite
 * numbers get a fixed fallback.
 */
#include "KeyPanelText.h"

#include "analysis/ChordNames.h"
#include "analysis/NoteNames.h"
#include "analysis/Pitch.h"
#include "ui/TextHelpers.h"

#include <array>
#include <cmath>

namespace merok::keytext
{

namespace
{
    using ui::utf8;

    // Also turns away the negative code that stands for no key or no chord.
    bool validCode (int code) noexcept { return code >= 0 && code < 24; }

    /** Semitones from the key's tonic up to the chord's root. */
    int intervalAboveTonic (int chordCode, int keyCode) noexcept
    {
        // Modulo 12 drops the major or minor half of the code, and adding 12 keeps the difference
        // from going negative: chord 2 in key 9 gives 2 - 9 + 12 = 5, a fourth.
        return (chordCode % 12 - keyCode % 12 + 12) % 12;
    }

    /** A number with one decimal, the French way with a comma. */
    juce::String oneDecimal (double value, bool french)
    {
        const auto text = juce::String (value, 1);
        return french ? text.replaceCharacter ('.', ',') : text;
    }
}

int scaleDegree (int chordCode, int keyCode) noexcept
{
    if (! validCode (chordCode) || ! validCode (keyCode))
        return -1;

    const bool minorKey = keyCode >= 12;

    // Steps 0, 2, 5 and 7 belong to both scales; 3, 8 and 10 only to minor, 4, 9 and 11 only to
    // major. Intervals 1 and 6 are in neither and fall to the default. The minor scale is the
    // natural one, so a root 11 above a minor tonic counts as borrowed.
    switch (intervalAboveTonic (chordCode, keyCode))
    {
        case 0:  return 0;
        case 2:  return 1;
        case 3:  return minorKey ? 2 : -1;
        case 4:  return minorKey ? -1 : 2;
        case 5:  return 3;
        case 7:  return 4;
        case 8:  return minorKey ? 5 : -1;
        case 9:  return minorKey ? -1 : 5;
        case 10: return minorKey ? 6 : -1;
        case 11: return minorKey ? -1 : 6;
        default: return -1;
    }
}

juce::String degreeNumeral (int chordCode, int keyCode)
{
    static constexpr std::array<const char*, 7> roman { "I", "II", "III", "IV", "V", "VI", "VII" };
    static constexpr std::array<const char*, 12> chroma { "I", "bII", "II", "bIII", "III", "IV", "#IV", "V", "bVI", "VI", "bVII", "VII" };

    if (! validCode (chordCode) || ! validCode (keyCode))
        return {};

    const int degree = scaleDegree (chordCode, keyCode);
    // A scale step takes its plain numeral, so interval 3 reads "III" in a minor key but "bIII" in
    // a major one.
    const juce::String numeral = degree >= 0 ? roman[(size_t) degree]
                                             : chroma[(size_t) intervalAboveTonic (chordCode, keyCode)];
    return chordCode >= 12 ? numeral.toLowerCase() : numeral;
}

juce::String degreeCaption (bool borrowed, bool french)
{
    if (borrowed)
        return french ? utf8 ("emprunt\xc3\xa9") : juce::String ("borrowed");

    return french ? utf8 ("degr\xc3\xa9") : juce::String ("degree");
}

juce::String chordName (int chordCode, int keyCode, bool french)
{
    return chords::chordNameInKey (chordCode, keyCode, french);
}

juce::String tonicName (int keyCode, bool french)
{
    return validCode (keyCode) ? noteName (keyCode % 12, keyUsesFlats (keyCode), french) : juce::String();
}

juce::String modeName (int keyCode, bool french)
{
    // Does not check the range: a negative code would read as major. paintKeyWindow calls it only
    // once a key is known.
    const bool minor = keyCode >= 12;
    if (french)
        return minor ? "MINEUR" : "MAJEUR";
    return minor ? "MINOR" : "MAJOR";
}

juce::String relativeKey (int keyCode, bool french)
{
    if (! validCode (keyCode))
        return {};

    const int tonic = keyCode % 12;
    const bool minor = keyCode >= 12;
    // The relative major lies 3 semitones above a minor tonic, the relative minor 9 above a major
    // one, which is 3 below in the next octave. Key 0 gives 9, and key 21 (minor on 9) gives 0.
    // The suffix names the other mode, while the spelling follows the given key.
    const int relative = minor ? (tonic + 3) % 12 : (tonic + 9) % 12;
    const auto suffix = minor ? (french ? " maj." : " maj") : (french ? " m" : "m");
    return "relative " + noteName (relative, keyUsesFlats (keyCode), french) + suffix;
}

juce::String scaleNotes (int keyCode, bool french)
{
    static constexpr std::array<int, 7> majorSteps { 0, 2, 4, 5, 7, 9, 11 };
    static constexpr std::array<int, 7> minorSteps { 0, 2, 3, 5, 7, 8, 10 };

    if (! validCode (keyCode))
        return {};

    const auto& steps = keyCode >= 12 ? minorSteps : majorSteps;
    const bool flat = keyUsesFlats (keyCode);
    juce::StringArray notes;

    // The modulo wraps notes past the octave: major key 3 gives 3, 5, 7, 8, 10, 0, 2.
    for (int step : steps)
        notes.add (noteName ((keyCode % 12 + step) % 12, flat, french));

    return notes.joinIntoString ("  ");
}

juce::String tuningOffset (float cents, bool french)
{
    // Anything that would round to zero is written without a sign, so -0.04 reads "0.0 c" and not
    // "-0.0 c".
    if (! std::isfinite (cents) || std::abs (cents) < 0.05f)
        return oneDecimal (0.0, french) + " c";

    // Only the plus is added; a negative number brings its own minus.
    return (cents > 0.0f ? "+" : "") + oneDecimal (cents, french) + " c";
}

juce::String tuningReference (bool hasKey, float cents, bool french)
{
    const juce::String a = french ? "La = " : "A = ";

    if (! hasKey || ! std::isfinite (cents))
        return a + "440 Hz";

    return a + oneDecimal (concertPitchHz ((double) cents), french) + " Hz";
}

juce::String confidencePercent (float confidence)
{
    const float q = std::isfinite (confidence) ? juce::jlimit (0.0f, 1.0f, confidence) : 0.0f;
    return juce::String (juce::roundToInt (100.0f * q)) + " %";
}

juce::String frequency (float hz, bool french)
{
    // The unit is chosen before rounding, so 1000 itself becomes "1.0 kHz".
    if (hz >= 1000.0f)
        return oneDecimal (hz / 1000.0, french) + " kHz";

    return juce::String (juce::roundToInt (hz)) + " Hz";
}

juce::String filterSummary (float highPassHz, float lowPassHz, bool french)
{
    juce::String text;

    if (highPassHz > 21.0f)
        text << "HP " << frequency (highPassHz, french);

    if (lowPassHz < 19000.0f)
    {
        // The separator is needed only when the high-pass has already written its part.
        if (text.isNotEmpty())
            text << utf8 ("   \xc2\xb7   ");
        text << "LP " << frequency (lowPassHz, french);
    }

    if (text.isEmpty())
        return french ? "filtre ouvert" : "filter open";

    return text;
}

juce::String pickThisTrack (const juce::String& linkName, bool french)
{
    // Only the literals with non-ASCII bytes pass through utf8: a juce::String made directly from
    // a char pointer expects plain ASCII.
    if (french)
        return utf8 ("Choisis \xc2\xab ") + linkName + utf8 (" \xc2\xbb dans la liste Sidechain de Ostrel, Verzo ou Lyrant.");

    return utf8 ("Pick \xc2\xab ") + linkName + utf8 (" \xc2\xbb in the Sidechain list of Ostrel, Verzo or Lyrant.");
}

juce::String footer (const juce::String& linkName)
{
    return "[ " + linkName + utf8 (" ]   \xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x96\xb6   SIDECHAIN   \xe2\x96\xb6   Ostrel \xc2\xb7 Verzo \xc2\xb7 Lyrant");
}

float levelFraction (float peak) noexcept
{
    // Positive infinity fills the meter; NaN fails the comparison and, like negative infinity,
    // empties it.
    if (! std::isfinite (peak))
        return peak > 0.0f ? 1.0f : 0.0f;

    // The small addend keeps log10 away from zero: silence becomes -120 dB and is limited to 0. A
    // peak of 0.5 is about -6 dB, which gives 48 / 54, or 0.89.
    return juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (juce::jmax (peak, 0.0f) + 0.000001f) + 54.0f) / 54.0f);
}

} // namespace merok::keytext
