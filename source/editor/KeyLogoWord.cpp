/*
 * Draws the logo's hover picture as fifteen vertical bars with round ends and a disc in the
 * middle. The table gives each bar's position, final widths and segments; the paint function
 * scales them and derives the current widths from the morph position m. Everything is recomputed
 * on each call, so any m can be drawn in any order.
 */
#include "KeyLogoWord.h"

#include "ui/Easing.h"

namespace merok::keylogo
{

// The rows run from left to right. The five middle bars have two long segments each, which leaves
// the gap where the disc sits; the two end bars have no short segments.
const Bar kMix[15] {
    { -0.991f,  0.0766f, 0.0766f, 1, { { -0.1097f, 0.109f } },                          0, {} },
    { -0.8494f, 0.0256f, 0.0767f, 1, { { -0.2113f, 0.2107f } },                         2, { { -0.156f, -0.1119f }, { -0.0082f, 0.0364f } } },
    { -0.7079f, 0.0256f, 0.0767f, 1, { { -0.2976f, 0.2968f } },                         2, { { -0.1582f, -0.1133f }, { -0.0096f, 0.0344f } } },
    { -0.5663f, 0.0256f, 0.0767f, 1, { { -0.3693f, 0.3686f } },                         1, { { -0.2203f, 0.2327f } } },
    { -0.4248f, 0.0256f, 0.0767f, 1, { { -0.4268f, 0.4259f } },                         2, { { -0.3715f, -0.2106f }, { 0.2161f, 0.3734f } } },
    { -0.2832f, 0.0256f, 0.0767f, 2, { { -0.469f, -0.1561f }, { 0.1554f, 0.4681f } },   2, { { -0.2361f, -0.1761f }, { 0.1754f, 0.2319f } } },
    { -0.1417f, 0.0256f, 0.0767f, 2, { { -0.4944f, -0.2907f }, { 0.29f, 0.4936f } },    1, { { -0.4481f, -0.3109f } } },
    {  0.0f,    0.0256f, 0.0767f, 2, { { -0.5027f, -0.3232f }, { 0.3225f, 0.5019f } },  1, { { 0.3583f, 0.4501f } } },
    {  0.1414f, 0.0256f, 0.0767f, 2, { { -0.4944f, -0.2907f }, { 0.2899f, 0.4936f } },  1, { { -0.4481f, -0.3109f } } },
    {  0.283f,  0.0256f, 0.0767f, 2, { { -0.469f, -0.1561f }, { 0.1554f, 0.4681f } },   2, { { -0.3715f, -0.176f }, { 0.1754f, 0.3734f } } },
    {  0.4246f, 0.0256f, 0.0767f, 1, { { -0.4268f, 0.4259f } },                         3, { { -0.3715f, -0.2266f }, { -0.0746f, 0.0737f }, { 0.2292f, 0.3734f } } },
    {  0.5661f, 0.0256f, 0.0767f, 1, { { -0.3693f, 0.3686f } },                         3, { { -0.3494f, -0.2279f }, { -0.0725f, 0.0717f }, { 0.2298f, 0.3487f } } },
    {  0.723f,  0.0256f, 0.0607f, 1, { { -0.2997f, 0.299f } },                          1, { { -0.096f, 0.0951f } } },
    {  0.8661f, 0.0256f, 0.076f,  1, { { -0.2122f, 0.2112f } },                         2, { { -0.1857f, -0.1354f }, { 0.0146f, 0.0552f } } },
    {  1.009f,  0.0566f, 0.0566f, 1, { { -0.1097f, 0.109f } },                          0, {} },
};

using ui::clamp01;
using ui::smoothstep;

void paintLogoWord (juce::Graphics& g, float cx, float cy, float m)
{
    const float scale = 40.0f + 18.0f * smoothstep (clamp01 (m));
    // The morph runs in two halves: e1 finishes at m = 0.5, where e2 begins.
    const float e1 = smoothstep (clamp01 (2.0f * m));
    const float e2 = smoothstep (clamp01 (2.0f * m - 1.0f));

    for (int i = 0; i < 15; ++i)
    {
        const auto& bar = kMix[i];
        // The end bars use their final width as start and middle width too, so they change only
        // with the overall scale.
        const bool endBar = i == 0 || i == 14;
        const float w0 = endBar ? bar.longWidth : 0.0563f;
        const float wm = endBar ? bar.longWidth : 0.0406f;
        const float x = bar.x * scale + cx;

        // An inner bar of final width 0.0256 thins from 0.0563 to 0.0406 in the first half and to
        // 0.0256 in the second. In pixels that is about 2.25 at scale 40 and 1.5 at scale 58; the
        // floor of 1 keeps thin strokes visible.
        const float b = juce::jmax (((bar.longWidth - wm) * e2 + ((wm - w0) * e1 + w0)) * scale, 1.0f);

        for (int s = 0; s < bar.numLong; ++s)
        {
            const float from = bar.longSegments[s][0], to = bar.longSegments[s][1];
            g.fillRoundedRectangle (x - b / 2.0f, from * scale + cy, b, juce::jmax ((to - from) * scale, b), b / 2.0f);
        }

        if (bar.numShort > 0)
        {
            // At m = 0 the short segments are as wide as the long strokes they lie on and merge
            // into them. They widen during the first half only.
            const float sw = juce::jmax (((bar.shortWidth - w0) * e1 + w0) * scale, b);

            for (int s = 0; s < bar.numShort; ++s)
            {
                const float from = bar.shortSegments[s][0], to = bar.shortSegments[s][1];
                // Adds 0.02 at each end so that short pieces keep their shape: a segment from
                // -0.156 to -0.1119 grows from 0.044 to 0.084 long, just over its final width of
                // 0.0767.
                const float half = (to - from) / 2.0f + 0.02f;
                g.fillRoundedRectangle (x - sw / 2.0f, ((from + to) / 2.0f - half) * scale + cy, sw,
                                        juce::jmax (2.0f * half * scale, sw), sw / 2.0f);
            }
        }
    }

    // The disc grows with the scale alone, from a radius of about 4.5 at m = 0 to 6.6 at m = 1.
    const float r = 0.1136f * scale;
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
}

} // namespace merok::keylogo
