#pragma once

namespace merok::prodfilter
{

/** One topology-preserving state-variable filter step: coefficient g = tan (pi f / rate),
    damping k, states s1 and s2 (updated in place). */
struct SvfOutputs
{
    float low, band, high;
};

inline SvfOutputs svfStep (float x, float g, float k, float& s1, float& s2) noexcept
{
    const float a = 1.0f / (1.0f + g * (g + k));
    const float band = (g * (x - s2) + s1) * a;
    const float low = s2 + g * band;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    return { low, band, x - k * band - low };
}

} // namespace merok::prodfilter
