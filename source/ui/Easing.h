#pragma once

namespace merok::ui
{

// The shapes of the kit's animations and fades. [any thread]

/** x limited to 0..1. */
constexpr float clamp01 (float x) noexcept
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

/** The smooth step from 0 to 1 over x in 0..1, flat at both ends: x² (3 - 2x). */
constexpr float smoothstep (float x) noexcept
{
    return x * x * (3.0f - 2.0f * x);
}

} // namespace merok::ui
