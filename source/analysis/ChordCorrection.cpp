#include "ChordCorrection.h"
#include "ChordCorrectionWeights.h"

#include <cstddef>

namespace merok::chords
{

void correctTriadScores (const std::array<float, 12>& chroma, const std::array<float, 12>& bass,
                         const std::array<float, 12>& upper, std::array<float, 24>& scores) noexcept
{
    using namespace correction;
    for (int root = 0; root < 12; ++root)
    {
        std::array<float, hidden> units {};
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
        scores[(std::size_t) root] += major * scoreUnitsPerOutput;
        scores[(std::size_t) root + 12] += minor * scoreUnitsPerOutput;
    }
}

}   // namespace merok::chords
