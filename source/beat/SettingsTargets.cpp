/*
 * Starts from neutral targets and overwrites them from the settings, returning early when no
 * controller wrote any or they are inactive.
 */
#include "SettingsTargets.h"

#include <algorithm>
#include <cmath>

namespace merok::prodfilter
{

namespace
{
    inline float finiteOr (float value, float neutral) noexcept
    {
        // Has to come before the limits below, since std::min and std::max can let a NaN through.
        return std::isfinite (value) ? value : neutral;
    }
}

ChunkTargets chunkTargets (const std::optional<link::prod::Settings>& settings, bool playing,
                           double sampleRate, float lowPassMax) noexcept
{
    auto t = neutralTargets (lowPassMax);
    if (! settings)
        return t;

    const auto& st = *settings;
    t.duckPeriod = finiteOr (st.duckPeriod, 0.5f);
    t.duckShape = finiteOr (st.duckShape, 0.85f);
    t.duckStereoOffset = finiteOr (st.duckStereoOffset, 0.0f);

    // Period, shape and offset are already copied, so they follow the settings even while the
    // filters and the ducking depth stay neutral.
    if (st.active == 0)
        return t;

    t.active = true;

    const float highPass = finiteOr (st.highPassHz, 20.0f);
    t.highPassHz = neutral::highPassOff (highPass) ? 20.0f : std::min ((float) (0.4 * sampleRate), highPass);

    const float lowPass = finiteOr (st.lowPassHz, 20000.0f);
    t.lowPassHz = lowPass >= 19500.0f ? lowPassMax : std::max (60.0f, std::min (lowPass, lowPassMax));

    t.presenceDose = finiteOr (st.presence, 0.0f);
    t.dipsDose = finiteOr (st.dipsAmount, 0.0f);
    t.presence = t.presenceDose > 0.0f ? std::min (1.0f, t.presenceDose) : 0.0f;
    t.dips = t.dipsDose > 0.0f ? std::min (1.0f, t.dipsDose) : 0.0f;

    t.bellHz = std::max (150.0f, std::min (finiteOr (st.bellHz, 400.0f), 2000.0f));
    const float bellDb = finiteOr (st.bellDb, 0.0f);
    // The cut in dB becomes the share of gain it removes: 4 dB, the ceiling, gives 1 - 10^(-0.2),
    // about 0.37.
    t.bell = bellDb > 0.0f ? 1.0f - std::pow (10.0f, -std::min (bellDb, 4.0f) / 20.0f) : 0.0f;

    t.duckDepthDb = playing ? std::clamp (finiteOr (st.duckDepthDb, 0.0f), 0.0f, 36.0f) : 0.0f;
    return t;
}

} // namespace merok::prodfilter
