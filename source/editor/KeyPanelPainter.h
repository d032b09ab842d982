#pragma once

#include "PanelLayout.h"
#include "PanelReadings.h"

#include <juce_graphics/juce_graphics.h>

namespace merok
{

/** Paints the whole key panel over (0, 0, width, height) of its layout, in design units: header
    with brand line, product word and logo; the track's name box with its level; the plate with
    the key window, chord, tuning and confidence boxes; the beat-module row; the footer.
    Changes nothing but the graphics context. [message thread] */
void paintKeyPanel (juce::Graphics& g, const PanelReadings& readings, bool french, float wordMorph,
                    const PanelLayout& layout);

/** The part of the panel that changes only with the theme and the size: metal, header band and
    brand, plate and screws, the wells of every box, the footer band. Nothing painted by
    paintKeyPanelReadings overlaps it from below, so painting the two in turn gives the same
    pixels as paintKeyPanel, and this part can be kept in an image. */
void paintKeyPanelStatic (juce::Graphics& g, const PanelLayout& layout);

/** Everything that follows the published values, the language and the logo's animation. */
void paintKeyPanelReadings (juce::Graphics& g, const PanelReadings& readings, bool french, float wordMorph,
                            const PanelLayout& layout);

} // namespace merok
