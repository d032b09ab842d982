#pragma once

#include "ui/Fonts.h"

namespace merok::paneltype
{

// The key panel's type scale, in design units. The panel is always drawn themed, so the small
// sizes carry the suite's lift (12 is drawn at 14.94); from 19 up the lift adds nothing.

constexpr float boxLabel = ui::softLiftedHeight (12);  ///< "KEY", "CHORD NOW", "TUNING", "CONFIDENCE"
constexpr float caption = ui::softLiftedHeight (12.5); ///< "THIS TRACK IS CALLED", "degree" under the numeral
constexpr float small = ui::softLiftedHeight (13);     ///< the relative key, the beat module's title, the footer
constexpr float brand = ui::softLiftedHeight (13.5);   ///< "ARDIX ACOUSTICS", the tuning's reference pitch
constexpr float body = ui::softLiftedHeight (14);      ///< "press play", the beat row's line
constexpr float scale = ui::softLiftedHeight (15);     ///< the notes of the key's scale
constexpr float status = ui::softLiftedHeight (17);    ///< "Listening..."
constexpr float filter = ui::softLiftedHeight (18);    ///< the beat module's filters

constexpr float mode = 21;        ///< "MAJOR"
constexpr float name = 28;        ///< the track's editable name
constexpr float productWord = 32; ///< "KEY" in the header
constexpr float value = 34;       ///< tuning and confidence
constexpr float numeral = 40;     ///< the chord's degree
constexpr float chordDash = 44;   ///< the chord box without a chord
constexpr float chord = 50;       ///< the chord's name
constexpr float keyDash = 64;     ///< the key window without a key
constexpr float tonicFrench = 70; ///< the tonic in French ("Mib" is wider than "Eb")
constexpr float tonic = 86;       ///< the tonic

} // namespace merok::paneltype
