#pragma once

#include <juce_core/juce_core.h>

namespace merok::chords
{

/** The fixed name of pitch class 0..11: "C", "C#", "D", "Eb", ... or "Do", "Do#", "Ré", "Mib", ... */
juce::String nameOf (int pitchClass, bool french);

/** A chord code as the panel spells it without a key: the root, then "m" (English) or " m"
    (French) for a minor chord: 21 is "Am" / "La m". Empty for -1. */
juce::String chordName (int chordCode, bool french);

/** As `chordName`, but with a known key (0..23) the root is written with that key's sharps
    or flats: Ab rather than G# in E-flat major. */
juce::String chordNameInKey (int chordCode, int keyCode, bool french);

} // namespace merok::chords
