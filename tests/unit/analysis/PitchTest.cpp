#include "analysis/Pitch.h"

#include <gtest/gtest.h>

TEST (Pitch, noteNumbersAndConcertPitchFollowTheEqualTemperedScaleOnA440)
{
    const std::pair<float, float> notes[] = {
        { 440.0f, 69.0f },
        { 880.0f, 81.0f },
        { 220.0f, 57.0f },
        { 261.6256f, 60.0f },
        { 27.5f, 21.0f },
        { 4186.009f, 108.0f },
        { 452.893f, 69.5f }, // a quarter tone above A
    };
    for (auto [hz, note] : notes)
        EXPECT_NEAR (merok::noteNumber (hz), note, 1.0e-4f) << hz;

    const std::pair<double, double> tunings[] = {
        { 0.0, 440.0 },
        { 1200.0, 880.0 },
        { -1200.0, 220.0 },
        { 100.0, 466.1638 },
        { -100.0, 415.3047 },
        { 11.7, 443.0 },
    };
    for (auto [cents, hz] : tunings)
        EXPECT_NEAR (merok::concertPitchHz (cents), hz, cents == 11.7 ? 0.05 : 1.0e-3) << cents;

    // Round trip: the note of the concert A of a tuning is 69 plus the tuning in semitones.
    for (double cents : { -49.0, -12.5, 3.2, 49.0 })
        EXPECT_NEAR (merok::noteNumber ((float) merok::concertPitchHz (cents)), 69.0 + cents / 100.0, 1.0e-4) << cents;
}
