#pragma once

#include <juce_core/juce_core.h>

namespace merok
{

/** The user's voice frequency for the "voix_hz" default: "Ardix/voice_profile.json", else
    "Merok/profil_voix.json", in the user application-data folder; key "voix_hz".
    Anything missing, malformed or outside 50..1000 Hz (exclusive) gives 196.6 Hz. */
float readVoiceDefault();

constexpr float defaultVoiceHz = 196.6f;

} // namespace merok
