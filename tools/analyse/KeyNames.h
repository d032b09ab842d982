#pragma once

#include <juce_core/juce_core.h>

namespace ardix::analyse
{

/** A key code as a reader writes it: "E♭ major", "F♯ minor", "Mi♭ majeur"; "no key" / "pas de tonalité" for -1. */
juce::String keyDisplayName (int keyCode, bool french);

/** The tonic alone ("E♭"), the mode ("major", "minor"); empty for no key. */
juce::String keyTonicName (int keyCode, bool french);
juce::String keyModeName (int keyCode, bool french);

/** The key on the wheels DJs use: Camelot ("5B", "8A") and Open Key ("10d", "1m"); empty for no key. */
juce::String camelotName (int keyCode);
juce::String openKeyName (int keyCode);

/** A chord spelt in the given key (so that it does not change with the reading of the moment),
    with the musical signs; "-" for no chord. */
juce::String chordDisplayName (int chordCode, int keyCode, bool french);

} // namespace ardix::analyse
