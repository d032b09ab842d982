#pragma once

namespace merok::prodfilter
{

/** Where each control of the filter chain stops doing anything: the one measure for the
    controller's targets, the gliding values and the stages that run. */
namespace neutral
{
    constexpr float highPassOffHz = 20.5f;          // a high-pass corner at or below this is off
    constexpr float lowPassOpenMarginHz = 1.0f;     // a low-pass this close to its maximum is open
    constexpr float amountOff = 0.0001f;            // a presence, dips or bell amount at or below this is off

    inline bool highPassOff (float hz) noexcept { return hz <= highPassOffHz; }
    inline bool highPassOn (float hz) noexcept { return hz > highPassOffHz; }
    inline bool lowPassOpen (float hz, float lowPassMax) noexcept { return hz >= lowPassMax - lowPassOpenMarginHz; }
    inline bool isOff (float amount) noexcept { return amount <= amountOff; }
    inline bool isOn (float amount) noexcept { return amount > amountOff; }

    /** True when these filter values ask for nothing. */
    inline bool filterAtRest (float highPassHz, float lowPassHz, float lowPassMax, float presence, float dips, float bell) noexcept
    {
        return lowPassOpen (lowPassHz, lowPassMax) && highPassOff (highPassHz) && isOff (presence) && isOff (dips) && isOff (bell);
    }
}

} // namespace merok::prodfilter
