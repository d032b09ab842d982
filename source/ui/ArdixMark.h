#pragma once

#include <juce_graphics/juce_graphics.h>

namespace merok::ui
{

/** The suite's logo: an eye of fifteen bars tracing an almond outline, a pupil disc and a
    ring pulse while it opens. Every length is a multiple of size.
    t is the animation time in seconds: nothing shows below 0.2, the bars rise until about 1.05,
    the pupil grows from 0.82, the ring pulses from 0.85 to 1.5; from 1.5 on it is still.
    colour: null for the blue-ice-red bars and a col::text pupil, or one colour for all.
    pupil: the pupil's offset from the centre in units of size (see pupilOffset).
    The last argument is accepted and not used. Pure function of its arguments. */
void paintArdixMark (juce::Graphics& g, float cx, float cy, float size, float t,
                     const juce::Colour* colour, juce::Point<float> pupil,
                     const float* unused = nullptr);

/** The pupil offset (in units of size) that looks at the mouse: towards it, at most 0.165
    away from the centre, nearing that limit as the mouse goes far; (0, 0) with the mouse on
    the centre or a size of 0 or less. */
juce::Point<float> pupilOffset (juce::Point<float> mouse, juce::Point<float> centre, float size) noexcept;

} // namespace merok::ui
