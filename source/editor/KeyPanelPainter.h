#pragma once

#include "PanelReadings.h"

#include <juce_graphics/juce_graphics.h>

namespace merok
{

/** Paints the whole key panel over (0, 0, width, height) in design units (760 x 480): header
    with brand line, product word and logo; the track's name box with its level; the plate with
    the key window, chord, tuning and confidence boxes; the beat-module row; the footer.
    Changes nothing but the graphics context. [message thread] */
void paintKeyPanel (juce::Graphics& g, const PanelReadings& readings, bool french, float wordMorph,
                    float width, float height);

} // namespace merok
