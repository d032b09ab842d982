#pragma once

namespace merok::prodfilter
{

/** One topology-preserving state-variable filter step: coefficient g = tan (pi f / rate),
    damping k, states s1 and s2 (updated in place). */
struct SvfOutputs
{
    float low, band, high;
};

struct SvfCoefficients
{
    float g = 0.0f, k = 1.0f, a = 1.0f;

    void set (float newG, float newK) noexcept
    {
        g = newG;
        k = newK;
        a = 1.0f / (1.0f + g * (g + k));   // once per update, not per sample
    }
};

inline SvfOutputs svfStep (float x, const SvfCoefficients& c, float& s1, float& s2) noexcept
{
    const float g = c.g, k = c.k, a = c.a;
    const float band = (g * (x - s2) + s1) * a;
    const float low = s2 + g * band;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    return { low, band, x - k * band - low };
}

} // namespace merok::prodfilter
