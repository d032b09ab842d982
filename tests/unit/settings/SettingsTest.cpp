/*
 * Runs the settings store against a real JSON file in a temporary home, from parsing and clamping
 * through rewriting to the language cache. An environment variable that is not empty wins over the
 * file, and the file over the defaults. The language cache is shared by the whole process and
 * holds the answer, the time of the last look and the file time seen then, so the fixture clears
 * it around each test and the tests set its fields by hand to move the clock. Settings::set
 * rewrites the file and records its time, but leaves the cached answer to its caller.
 */
#include "settings/FileTime.h"
#include "settings/Settings.h"
#include "TestHost.h"
#include "UserEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <thread>

using merok::Settings;

namespace
{
    /** A fresh user with an empty language cache, as a host process starts. */
    class SettingsStore : public ::testing::Test
    {
    protected:
        // The member `user` is built before this body runs and destroyed after the destructor's
        // body, so the cache is cleared while the temporary home is in force.
        SettingsStore() { forgetLanguage(); }
        ~SettingsStore() override { forgetLanguage(); }

        static void forgetLanguage()
        {
            auto& cache = Settings::langCache();
            // -1 means that no language is known yet, 0 is English and 1 is French.
            cache.value = -1;
            cache.lastCheckMs = 0;
            cache.fileTimeMs = 0;
        }

        /** Makes the next french() either trust its last look or look at the file again. */
        static void lastLookWas (juce::uint32 msAgo)
        {
            // The subtraction is unsigned and wraps, so the age comes out right even when the
            // counter is smaller than msAgo.
            Settings::langCache().lastCheckMs = juce::Time::getMillisecondCounter() - msAgo;
        }

        juce::File settingsFile() const { return user.home().getChildFile (".config/Ardix/settings.json"); }

        void writeSettings (const char* text)
        {
            settingsFile().getParentDirectory().createDirectory();
            settingsFile().replaceWithText (text);
        }

        // The object belongs to `holder`, so the pointer is good only while the caller keeps that
        // var unchanged. It is null when the file holds no JSON object.
        juce::DynamicObject* storedObject (juce::var& holder)
        {
            holder = juce::JSON::parse (settingsFile());
            return holder.getDynamicObject();
        }

        juce::StringArray storedKeys()
        {
            juce::var holder;
            juce::StringArray keys;
            if (auto* object = storedObject (holder))
                for (const auto& property : object->getProperties())
                    keys.add (property.name.toString());
            return keys;
        }

        const ardix::test::ScopedUserEnvironment user;
    };
}

TEST_F (SettingsStore, theFileLivesInTheArdixFolderOfTheApplicationData)
{
    EXPECT_EQ (Settings::file(), settingsFile());
}

TEST_F (SettingsStore, themeOverrideIsALeadingIntegerClampedAndHidesTheFile)
{
    writeSettings (R"({"theme": 2})");

    // Leading spaces and trailing letters are tolerated, text without digits counts as 0, and the
    // result is held to 0..4: "7" gives 4 and "-2" gives 0.
    const std::pair<const char*, int> cases[] {
        { "7", 4 }, { "-2", 0 }, { "abc", 0 }, { "3x", 3 }, { " 1", 1 }, { "4", 4 },
        { "99999999999", 4 },   // beyond int: still the last theme
        { "", 2 },              // empty counts as not set: the file speaks
    };

    for (const auto& [value, expected] : cases)
    {
        const ardix::test::ScopedVariable theme ("ARDIX_THEME", value);
        EXPECT_EQ (Settings::theme(), expected) << "ARDIX_THEME=\"" << value << "\"";
    }
}

TEST_F (SettingsStore, themeFromTheFileIsClampedAndFallsBackToZero)
{
    // Fractions are cut off before use (2.7 gives 2) and a number in quotes is converted. The
    // clamp has to come before the narrowing to int: 4294967298 is 2^32 + 2, which would wrap to a
    // valid theme.
    const std::pair<std::optional<const char*>, int> cases[] {
        { std::nullopt, 0 },
        { R"({"theme": 3})", 3 },
        { R"({"theme": 9})", 4 },
        { R"({"theme": -1})", 0 },
        { R"({"theme": 2.7})", 2 },
        { R"({"theme": 1e300})", 4 },
        { R"({"theme": 4294967298})", 4 },   // an int cast alone would make it 2
        { R"({"theme": "1"})", 1 },
        { R"({"lang": "fr"})", 0 },
        { R"([1, 2])", 0 },
        { R"({"theme": )", 0 },
        { "", 0 },
    };

    for (const auto& [content, expected] : cases)
    {
        // Without this the case with no content would read the file of the case before.
        settingsFile().deleteFile();
        if (content.has_value())
            writeSettings (*content);

        EXPECT_EQ (Settings::theme(), expected) << content.value_or ("(no file)");
    }
}

TEST_F (SettingsStore, languageOverrideIsExactlyLowerCaseFrAndHidesTheFile)
{
    writeSettings (R"({"lang": "en"})");

    // The cache is not cleared between these cases, so the override has to be asked before the
    // cache: "FR" must give false right after "fr" gave true.
    const std::pair<const char*, bool> cases[] { { "fr", true }, { "FR", false }, { "en", false }, { "fr ", false } };

    for (const auto& [value, expected] : cases)
    {
        const ardix::test::ScopedVariable language ("ARDIX_LANG", value);
        EXPECT_EQ (Settings::french(), expected) << "ARDIX_LANG=\"" << value << "\"";
    }

    writeSettings (R"({"lang": "fr"})");
    // The last override gave false. Had that answer been stored, the cache would still give it
    // here instead of reading the file.
    const ardix::test::ScopedVariable empty ("ARDIX_LANG", "");
    EXPECT_TRUE (Settings::french()) << "an empty ARDIX_LANG lets the file speak";
}

TEST_F (SettingsStore, languageFromTheFileIsFrenchOnlyForFr)
{
    const std::pair<std::optional<const char*>, bool> cases[] {
        { std::nullopt, false },
        { R"({"lang": "fr"})", true },
        { R"({"lang": "FR"})", false },
        { R"({"lang": "en"})", false },
        { R"({"lang": 5})", false },
        { R"(["fr"])", false },
        { "fr", false },
    };

    for (const auto& [content, expected] : cases)
    {
        // The cases follow each other within 250 ms, so a cached answer would hide the new file.
        forgetLanguage();
        settingsFile().deleteFile();
        if (content.has_value())
            writeSettings (*content);

        EXPECT_EQ (Settings::french(), expected) << content.value_or ("(no file)");
    }
}

TEST_F (SettingsStore, setKeepsOtherKeysAndTheirOrderAndAppendsNewKeys)
{
    writeSettings (R"({"x": 1, "lang": "en", "ostrel": {"zoom": 1.25, "recent": ["a", "b"]}})");

    Settings::set ("lang", "fr");
    // An existing key keeps its place when its value changes: "lang" stays second. A new key such
    // as "theme" goes to the end.
    EXPECT_EQ (storedKeys(), juce::StringArray ({ "x", "lang", "ostrel" }));

    Settings::set ("theme", 3);
    EXPECT_EQ (storedKeys(), juce::StringArray ({ "x", "lang", "ostrel", "theme" }));

    juce::var holder;
    auto* stored = storedObject (holder);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ ((int) stored->getProperty ("x"), 1);
    EXPECT_EQ (stored->getProperty ("lang").toString(), "fr");
    EXPECT_TRUE (stored->getProperty ("theme").isInt()) << "the theme is written as an integer";
    EXPECT_EQ ((int) stored->getProperty ("theme"), 3);
    // The nested object belongs to other code. Its numbers, arrays and order of elements have to
    // survive two rewrites.
    EXPECT_EQ ((double) stored->getProperty ("ostrel")["zoom"], 1.25);
    EXPECT_EQ (stored->getProperty ("ostrel")["recent"][1].toString(), "b");
}

TEST_F (SettingsStore, setWritesMultiLineJsonWithCrLfAndNoByteOrderMarkThroughAReplacement)
{
    // In a raw string the escape reaches the file as six characters, so the JSON parser has to
    // turn it into the letter checked below.
    writeSettings (R"({"x": "caf\u00e9", "lang": "en"})");
    Settings::set ("theme", 1);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (settingsFile().loadFileAsData (bytes));
    const std::string text ((const char*) bytes.getData(), bytes.getSize());

    EXPECT_EQ (text.front(), '{') << "no byte-order mark";
    // Three keys between two braces make five lines, hence at least four line feeds.
    EXPECT_GE (std::count (text.begin(), text.end(), '\n'), 4) << "one key per line";
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n')
        {
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "a bare line feed at byte " << i;
        }
    }

    EXPECT_EQ (juce::JSON::parse (settingsFile())["x"].toString(), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "the temporary file is gone";
}

TEST_F (SettingsStore, aFileThatHoldsNoObjectIsReadAsDefaultsAndReplacedByTheNewKeyAlone)
{
    // An array, an object cut short and a bare string. The last one reads "fr" but has no "lang"
    // key, so it must not count as French.
    for (const char* content : { "[1, 2, 3]", "{\"theme\": 3, ", "\"fr\"" })
    {
        forgetLanguage();
        writeSettings (content);

        EXPECT_EQ (Settings::theme(), 0) << content;
        EXPECT_FALSE (Settings::french()) << content;

        Settings::set ("theme", 2);
        EXPECT_EQ (storedKeys(), juce::StringArray ({ "theme" })) << content;
        EXPECT_EQ (Settings::theme(), 2) << content;
    }
}

TEST_F (SettingsStore, setCreatesTheFolderAndRecordsTheFileTimeButNotTheLanguage)
{
    // The write has to create the missing folders itself.
    settingsFile().getParentDirectory().deleteRecursively();

    Settings::set ("lang", "fr");

    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (storedKeys(), juce::StringArray ({ "lang" }));
    EXPECT_EQ (Settings::langCache().fileTimeMs.load(), merok::modificationTimeMs (settingsFile()));
    EXPECT_NE (Settings::langCache().fileTimeMs.load(), 0);
    // The recorded time makes this process treat its own write as seen. The answer stays unknown
    // until a caller stores it or french() works it out.
    EXPECT_EQ (Settings::langCache().value.load(), -1);
}

TEST_F (SettingsStore, afterALanguageChangeTheCacheAnswersWithoutReadingTheFileAgain)
{
    Settings::set ("lang", "fr");
    // Stands in for the caller, which stores the new language after set(). From here the cache is
    // complete: answer and file time agree.
    Settings::langCache().value = 1;

    // Content that says English under the very same file time: only a re-read could see it.
    struct stat info {};
    // The times are taken before the rewrite and put back after it with full nanoseconds, because
    // the rewrite gives the file a new time.
    ASSERT_EQ (::stat (settingsFile().getFullPathName().toRawUTF8(), &info), 0);
    writeSettings (R"({"lang": "en"})");
    const struct timespec times[2] { info.st_atim, info.st_mtim };
    ASSERT_EQ (::utimensat (AT_FDCWD, settingsFile().getFullPathName().toRawUTF8(), times, 0), 0);

    // An age of 0 lets the cache answer without a look at the file. An age of 1000 forces the
    // look, which compares only the time.
    lastLookWas (0);
    EXPECT_TRUE (Settings::french()) << "within 250 ms of the last look";
    lastLookWas (1000);
    EXPECT_TRUE (Settings::french()) << "a look at the file finds the time it recorded";
}

TEST_F (SettingsStore, anotherProcessesWriteIsSeenOnTheFirstCallAfter250Ms)
{
    writeSettings (R"({"x": 1})");
    Settings::set ("lang", "en");
    // Completes the cache with English, so that a later French answer can only come from reading
    // the file again.
    Settings::langCache().value = 0;
    EXPECT_FALSE (Settings::french());

    // File times move with the kernel's coarse clock: let it tick before the other write.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    // The value is passed as JSON text, with its quotes.
    const auto sibling = ardix::test::runTestHost ({ "settings-set", "lang", R"("fr")" });
    ASSERT_EQ (sibling.exitCode, 0);
    ASSERT_EQ (storedKeys(), juce::StringArray ({ "x", "lang" })) << "the other process kept our keys";

    lastLookWas (0);
    EXPECT_FALSE (Settings::french()) << "within 250 ms the cache answers";
    // Time that passes before the next line only adds to the 250 ms, so the look is due.
    lastLookWas (250);
    EXPECT_TRUE (Settings::french()) << "after 250 ms the new file time is noticed";
    EXPECT_EQ (Settings::langCache().fileTimeMs.load(), merok::modificationTimeMs (settingsFile()));
}

TEST_F (SettingsStore, withNoFileEnglishIsCachedUntilTheFileAppears)
{
    settingsFile().deleteFile();

    EXPECT_FALSE (Settings::french());
    // File time 0 stands for no file. English is still stored as a known answer (0), unlike the
    // unknown state -1.
    EXPECT_EQ (Settings::langCache().fileTimeMs.load(), 0);
    EXPECT_EQ (Settings::langCache().value.load(), 0);

    lastLookWas (1000);
    EXPECT_FALSE (Settings::french());

    writeSettings (R"({"lang": "fr"})");
    lastLookWas (1000);
    // The new file's time differs from the recorded 0, and that difference triggers the read.
    EXPECT_TRUE (Settings::french());
}

