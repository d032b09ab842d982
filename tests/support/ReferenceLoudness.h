#pragma once

#include <vector>

namespace ardix::test
{

/** BS.1770 loudness (LUFS) of each whole 512-sample cell in the first 3 seconds of a stereo
    signal, measured by libebur128, the established implementation: -inf for a silent cell. */
std::vector<double> referenceCellLoudness (const std::vector<float>& left, const std::vector<float>& right, double sampleRate);

} // namespace ardix::test
