/*
 * Starts the plug-in in a temporary home holding various voice profile files and checks the text
 * of its "Voice (Hz)" parameter. Files go in before createInstance(), because the profile is read
 * while the processor is made. A ScopedHome per case keeps the files of one case from deciding the
 * result of the next. The second test holds two instances at once, to show that a default belongs
 * to its instance.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ardix::host;

namespace
{
    // Both paths are relative to the home's config folder. The cases show this one taking
    // precedence over olderProfile whenever it holds a readable file.
    const juce::String profile = "Ardix/voice_profile.json";
    const juce::String olderProfile = "Merok/profil_voix.json";

    struct ProfileFile { juce::String path, content; };

    struct ProfileCase
    {
        const char* what;
        std::vector<ProfileFile> files;
        // Paths created as directories before the files are written, so that a profile path can
        // exist without being a file.
        std::vector<juce::String> folders;
        const char* defaultText;
    };
}

TEST (HostedVoiceProfile, profileFilesSetTheVoiceDefaultOfNewInstances)
{
    // "196.6 Hz" is the built-in default, expected whenever no usable value is found: 220, 300 and
    // 312.5 are taken, while 50, 1000 and -220 are refused outright rather than clamped to a
    // limit.
    const ProfileCase cases[] = {
        { "no profile", {}, {}, "196.6 Hz" },
        { "220 Hz", { { profile, "{\"voix_hz\": 220}" } }, {}, "220.0 Hz" },
        { "fractional", { { profile, "{\"voix_hz\": 312.5, \"other\": true}" } }, {}, "312.5 Hz" },
        { "1000 Hz is out", { { profile, "{\"voix_hz\": 1000}" } }, {}, "196.6 Hz" },
        { "50 Hz is out", { { profile, "{\"voix_hz\": 50}" } }, {}, "196.6 Hz" },
        { "negative", { { profile, "{\"voix_hz\": -220}" } }, {}, "196.6 Hz" },
        { "malformed JSON", { { profile, "{\"voix_hz\": 220" } }, {}, "196.6 Hz" },
        { "empty file", { { profile, "" } }, {}, "196.6 Hz" },
        { "key missing", { { profile, "{\"voice_hz\": 220}" } }, {}, "196.6 Hz" },
        { "not a number", { { profile, "{\"voix_hz\": \"loud\"}" } }, {}, "196.6 Hz" },
        { "older profile only", { { olderProfile, "{\"voix_hz\": 300}" } }, {}, "300.0 Hz" },
        { "profile is a folder, older profile used", { { olderProfile, "{\"voix_hz\": 300}" } }, { profile }, "300.0 Hz" },
        { "both: the Ardix profile wins", { { profile, "{\"voix_hz\": 220}" }, { olderProfile, "{\"voix_hz\": 300}" } }, {}, "220.0 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The plug-in reads the profile when its processor is made: files first, then the instance.
        const ScopedHome home;

        for (const auto& folder : c.folders)
            ASSERT_TRUE (home.configFolder().getChildFile (folder).createDirectory().wasOk());

        for (const auto& file : c.files)
            home.write (file.path, file.content);

        auto plugin = createInstance();
        ASSERT_NE (plugin, nullptr);

        auto* voice = findParameter (*plugin, "Voice (Hz)");
        ASSERT_NE (voice, nullptr);
        // getText takes the normalised default and formats it. The current value is checked as
        // well, since a new instance must also start on its default, not just report it.
        EXPECT_EQ (voice->getText (voice->getDefaultValue(), 1024), c.defaultText);
        EXPECT_EQ (voice->getCurrentValueAsText(), c.defaultText);
    }
}

TEST (HostedVoiceProfile, anInstanceKeepsTheDefaultItWasMadeWith)
{
    const ScopedHome home;
    home.write (profile, "{\"voix_hz\": 220}");

    auto first = createInstance();
    ASSERT_NE (first, nullptr);

    // The first instance is still alive here, so a default shared between instances would turn its
    // 220 into 440 and fail the check below.
    home.write (profile, "{\"voix_hz\": 440}");
    auto second = createInstance();
    ASSERT_NE (second, nullptr);

    auto* firstVoice = findParameter (*first, "Voice (Hz)");
    auto* secondVoice = findParameter (*second, "Voice (Hz)");
    ASSERT_NE (firstVoice, nullptr);
    ASSERT_NE (secondVoice, nullptr);

    EXPECT_EQ (firstVoice->getText (firstVoice->getDefaultValue(), 1024), "220.0 Hz");
    EXPECT_EQ (secondVoice->getText (secondVoice->getDefaultValue(), 1024), "440.0 Hz");
}
