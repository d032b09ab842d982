#pragma once

#include <juce_core/juce_core.h>

namespace merok::keytext
{

// What the key panel writes, from the published values, in English or French. Pure functions
// that build strings: [message thread] (they allocate).

/** The degree of a chord in a key: 0..6 (I..VII) when its root is a step of the key's scale
    (the chord's own quality is not considered), -1 when borrowed or when there is no key or chord. */
int scaleDegree (int chordCode, int keyCode) noexcept;

/** The numeral under the chord: the degree ("V", "vi") or, for a borrowed chord, the interval
    above the tonic ("bVII", "#iv"); lower case for a minor chord. Empty without key or chord. */
juce::String degreeNumeral (int chordCode, int keyCode);

/** "degree" / "degré", or "borrowed" / "emprunté". */
juce::String degreeCaption (bool borrowed, bool french);

/** The chord's name, spelled with the key's sharps or flats when a key is known ("Am", "La m"). */
juce::String chordName (int chordCode, int keyCode, bool french);

/** The key's tonic ("Eb", "Mib"). */
juce::String tonicName (int keyCode, bool french);

/** "MAJOR" / "MINOR", "MAJEUR" / "MINEUR". */
juce::String modeName (int keyCode, bool french);

/** "relative Am", "relative La m", "relative C maj", "relative Do maj.". */
juce::String relativeKey (int keyCode, bool french);

/** The seven notes of the key joined by two blanks: "Eb  F  G  Ab  Bb  C  D". */
juce::String scaleNotes (int keyCode, bool french);

/** The tuning offset: "0.0 c", "+3.2 c", "-12.5 c" (comma in French). */
juce::String tuningOffset (float cents, bool french);

/** The reference pitch: "A = 440 Hz" without a key, else "A = 441.3 Hz" ("La = 441,3 Hz"). */
juce::String tuningReference (bool hasKey, float cents, bool french);

/** The confidence, limited to 0..1, in percent: "87 %". */
juce::String confidencePercent (float confidence);

/** A filter corner: "35 Hz", "1000 Hz" (999.6), "12.5 kHz" ("12,5 kHz"). */
juce::String frequency (float hz, bool french);

/** The beat module's filters: "HP 35 Hz   ·   LP 12.5 kHz"; "filter open" / "filtre ouvert"
    when neither the high-pass (above 21 Hz) nor the low-pass (below 19 kHz) acts. */
juce::String filterSummary (float highPassHz, float lowPassHz, bool french);

/** The line of the beat row while the module is off: how to pick this track in a sibling. */
juce::String pickThisTrack (const juce::String& linkName, bool french);

/** The footer: "[ name ]   ───▶   SIDECHAIN   ▶   Ostrel · Verzo · Lyrant". */
juce::String footer (const juce::String& linkName);

/** The input level as the meter shows it: -54 dBFS and below 0, 0 dBFS and above 1. */
float levelFraction (float peak) noexcept;

} // namespace merok::keytext
