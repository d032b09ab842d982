#pragma once

#include <juce_core/juce_core.h>

namespace merok
{

/** The note name of pitch class 0..11 (0 = C), with sharps or flats, in English or French
    ("C#", "Eb", "Ré", "Sib"). */
juce::String noteName (int pitchClass, bool flat, bool french);

/** Whether a key code (0..11 major, 12..23 minor) writes its notes with flats:
    Db, Eb, F, Ab, Bb major and C, D, Eb, F, G, Bb minor. No key (-1) writes sharps. */
bool keyUsesFlats (int keyCode) noexcept;

} // namespace merok
