#pragma once

#include <juce_core/juce_core.h>

namespace ardix::analyse
{

/** A key code as a reader writes it: "E♭ major", "F♯ minor", "Mi♭ majeur"; "no key" / "pas de tonalité" for -1. */
juce::String keyDisplayName (int keyCode, bool french);

} // namespace ardix::analyse
