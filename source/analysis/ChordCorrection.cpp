#include "ChordCorrection.h"
#include "ChordCorrectionWeights.h"

#include <cstddef>

namespace merok::chords
{

namespace
{
    // The fit's songs hold more major chords than minor ones (56 % of their analyses), and where
    // it is in doubt it leans to major: on recordings with known keys it showed the tonic of
    // minor pieces major far more often than the scores alone do. With this lean back, in score
    // units, the tonic of major and of minor pieces shows in its mode as often as with the
    // scores alone (86 and 71 % of the time); the rendered songs are heard right half a point
    // less often for it.
    constexpr float minorLean = 0.01f;
}

void correctTriadScores (const std::array<float, 12>& chroma, const std::array<float, 12>& bass,
                         const std::array<float, 12>& upper, std::array<float, 24>& scores) noexcept
{
    using namespace correction;
    for (int root = 0; root < 12; ++root)
    {
        std::array<float, hidden> units;
        for (int j = 0; j < hidden; ++j)
            units[(std::size_t) j] = hiddenBias[j];

        for (int k = 0; k < 12; ++k)
        {
            const auto p = (std::size_t) ((root + k) % 12);
            const float c = chroma[p], b = bass[p], u = upper[p];
            for (int j = 0; j < hidden; ++j)
                units[(std::size_t) j] += c * inputWeights[k][j] + b * inputWeights[12 + k][j] + u * inputWeights[24 + k][j];
        }

        float major = outputBias[0], minor = outputBias[1];
        for (int j = 0; j < hidden; ++j)
        {
            const float a = softClip (units[(std::size_t) j]);
            major += a * outputWeights[j][0];
            minor += a * outputWeights[j][1];
        }
        scores[(std::size_t) root] += major * scoreUnitsPerOutput - minorLean;
        scores[(std::size_t) root + 12] += minor * scoreUnitsPerOutput + minorLean;
    }
}

}   // namespace merok::chords
