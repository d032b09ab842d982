/*
 * Scores a twelve-bin chroma against 24 keys by correlating it with a major and a minor shape at
 * each tonic, then picks the highest score or maps a correlation to a confidence. One shared
 * routine does the correlating; the three scoring functions differ in the tables they pass, and
 * the fitted one runs it twice, on upper notes and on bass. No state is kept between calls.
 */
#include "KeySearch.h"

#include <algorithm>
#include <cmath>

namespace merok
{

const std::array<float, 12> majorProfile { 2.8675f, -1.2525f, -0.0025f, -1.1525f, 0.8975f, 0.6075f,
                                           -0.9625f, 1.7075f, -1.0925f, 0.1775f, -1.1925f, -0.6025f };
const std::array<float, 12> minorProfile { 2.6208333f, -1.0291667f, -0.1891667f, 1.6708333f, -1.1091667f, -0.1791667f,
                                           -1.1691667f, 1.0408333f, 0.2708333f, -1.0191667f, -0.3691667f, -0.5391667f };

const std::array<float, 12> countedMajorProfile { 0.61943f, -0.28885f, 0.05148f, -0.27734f, 0.20371f, 0.08988f,
                                                  -0.23677f, 0.44101f, -0.26483f, 0.01419f, -0.27821f, -0.07372f };
const std::array<float, 12> countedMinorProfile { 0.62589f, -0.29533f, 0.01976f, 0.29879f, -0.27811f, 0.01893f,
                                                  -0.30062f, 0.41030f, -0.00998f, -0.26021f, -0.09428f, -0.13514f };

const std::array<float, 12> upperMajorProfile { 0.5557f, -0.3423f, 0.0804f, -0.3697f, 0.2798f, 0.1021f,
                                                -0.2452f, 0.3469f, -0.3182f, 0.1178f, -0.2156f, 0.0081f };
const std::array<float, 12> upperMinorProfile { 0.5772f, -0.3535f, 0.0623f, 0.2718f, -0.2149f, 0.0696f,
                                                -0.3077f, 0.3731f, -0.1113f, -0.2353f, 0.1611f, -0.2925f };
const std::array<float, 12> bassMajorProfile { 0.5815f, -0.2694f, 0.0826f, -0.2600f, 0.0357f, 0.0041f,
                                               -0.2439f, 0.5851f, -0.2380f, 0.0397f, -0.1981f, -0.1192f };
const std::array<float, 12> bassMinorProfile { 0.6522f, -0.2849f, -0.0530f, 0.0608f, -0.2217f, 0.0458f,
                                               -0.2483f, 0.5183f, -0.0577f, -0.2137f, 0.0369f, -0.2346f };

namespace
{
    float sumOfSquares (const std::array<float, 12>& profile) noexcept
    {
        float sum = 0.0f;
        for (auto v : profile)
            sum += v * v;
        return sum;
    }

    /** Pearson correlations of the chroma with every rotation of two centred profiles. */
    KeyScores correlations (const std::array<float, 12>& chroma, const std::array<float, 12>& majorShape,
                            const std::array<float, 12>& minorShape) noexcept
    {
        // The squares give a true norm only because each table already sums to about zero. A
        // constant offset in a table would leave the dot products alone, the chroma being centred,
        // but would swell the norm and lower that mode's scores.
        const float majorNorm = sumOfSquares (majorShape), minorNorm = sumOfSquares (minorShape);
        float total = 0.0f;
        for (auto v : chroma)
            total += v;

        const float mean = total / 12.0f;
        KeyScores scores {};

        for (int tonic = 0; tonic < 12; ++tonic)
        {
            std::array<float, 12> centred {};
            float sumSquares = 0.0f;

            for (int i = 0; i < 12; ++i)
            {
                // The chroma is rotated, not the profile, so i counts semitones above the tonic:
                // for tonic 7 (G), i = 7 reads chroma[2], its fifth D.
                centred[(size_t) i] = chroma[(size_t) ((i + tonic) % 12)] - mean;
                sumSquares += centred[(size_t) i] * centred[(size_t) i];
            }

            float majorDot = 0.0f, minorDot = 0.0f;
            for (size_t i = 0; i < 12; ++i)
            {
                majorDot += majorShape[i] * centred[i];
                minorDot += minorShape[i] * centred[i];
            }

            // The small term keeps an all-zero chroma from dividing zero by zero: every key then
            // scores 0.
            scores[(size_t) tonic] = majorDot / std::sqrt (sumSquares * majorNorm + 1e-12f);
            scores[(size_t) tonic + 12] = minorDot / std::sqrt (sumSquares * minorNorm + 1e-12f);
        }

        return scores;
    }
}

KeyScores keyScores (const std::array<float, 12>& chroma) noexcept
{
    return correlations (chroma, majorProfile, minorProfile);
}

KeyScores countedKeyScores (const std::array<float, 12>& chroma) noexcept
{
    return correlations (chroma, countedMajorProfile, countedMinorProfile);
}

KeyScores fittedKeyScores (const std::array<float, 12>& upper, const std::array<float, 12>& bass) noexcept
{
    // The sum can reach 1.5 in size, so it is not a correlation. With an all-zero bass the upper
    // notes decide alone.
    auto scores = correlations (upper, upperMajorProfile, upperMinorProfile);
    const auto ofBass = correlations (bass, bassMajorProfile, bassMinorProfile);
    for (size_t k = 0; k < scores.size(); ++k)
        scores[k] += fittedBassWeight * ofBass[k];
    return scores;
}

int bestKey (const KeyScores& scores) noexcept
{
    int best = 0;
    // Trying both modes of a tonic together settles ties: C minor (12) beats an equal C# major
    // (1), which a plain walk through the codes would reverse. All scores equal gives 0, C major.
    for (int tonic = 0; tonic < 12; ++tonic)
        for (int code : { tonic, tonic + 12 })
            if (scores[(size_t) code] > scores[(size_t) best])
                best = code;
    return best;
}

float confidenceOf (float correlation) noexcept
{
    // A correlation of 0.45 gives 0.5; negative ones give 0.
    return std::clamp ((correlation - 0.1f) / 0.7f, 0.0f, 1.0f);
}

} // namespace merok
