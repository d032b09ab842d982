/*
 * Checks that modificationTimeMs answers 0 when there is no file to ask.
 */
#include "settings/FileTime.h"

#include <gtest/gtest.h>

TEST (FileTime, isZeroForAnEmptyPathOrAMissingFile)
{
    EXPECT_EQ (merok::modificationTimeMs (juce::File()), 0);
    EXPECT_EQ (merok::modificationTimeMs (juce::File ("/nonexistent/ardix/settings.json")), 0);
}
