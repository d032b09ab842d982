/*
 * Tests the diagnostic log from the marker file that enables it to the lines that reach the disk.
 * Events go in through Log::push, directly or from KeyEvents::afterBlock, wait in memory, and are
 * written by the log's own thread, by flush() or when the Log is destroyed. The DiagLog fixture
 * gives each test its own working directory and reads the file back into Line records with regular
 * expressions. The last tests run a separate host process, because the header and the refusal
 * message are written once per process.
 */
#include "diag/KeyEvents.h"
#include "diag/Log.h"
#include "LinkTestBlocks.h"
#include "TestHost.h"
#include "UserEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <regex>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ardix::diag::KeyBlockFacts;
using ardix::diag::KeyEvents;
using ardix::diag::Log;

namespace
{
    /** An event line taken apart. */
    struct Line
    {
        std::string tag, id, text, x, y;
        double time = 0.0;
    };

    /** A fresh working directory, as a host process starts in; the marker and log are files of it. */
    class DiagLog : public ::testing::Test
    {
    protected:
        // A backslash is an ordinary character in a POSIX file name, so the whole string names one
        // entry directly inside the working directory, with no KOVRA folder to create.
        juce::File marker() const { return user.workingDir().getChildFile ("C:\\KOVRA\\ardix_diag.on"); }
        juce::File logFile() const { return user.workingDir().getChildFile ("C:\\KOVRA\\ardix_diag.log"); }

        std::string logText() const { return logFile().loadFileAsString().toStdString(); }

        int countHeaders() const
        {
            // In the raw string \xc3\xa9 reaches the regex engine as written, and the engine reads
            // it as two bytes. The pattern begins with a line end, so a header without the empty
            // line before it is not counted.
            static const std::regex header (R"(\r\n==== \d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d\d:\d\d : mouchard Ardix allum\xc3\xa9\r\n)");
            const auto text = logText();
            return (int) std::distance (std::sregex_iterator (text.begin(), text.end(), header), std::sregex_iterator());
        }

        std::vector<Line> eventLines() const
        {
            // Rows are split at \n only, so a complete line still ends in \r and the pattern asks
            // for it. A half-written or mixed-up line does not match and is left out, as are
            // headers; tests therefore have to check the number of lines too.
            static const std::regex line (R"((\d\d):(\d\d):(\d\d)  t=(\d+\.\d{3})s  (.*) #([0-9a-f]+)  (.*)  (-?\d+\.\d\d)  (-?\d+\.\d\d)\r)");
            std::vector<Line> lines;
            juce::StringArray rows;
            rows.addTokens (juce::String (juce::CharPointer_UTF8 (logText().c_str())), "\n", "");

            for (const auto& row : rows)
            {
                std::smatch m;
                const auto text = row.toStdString();
                if (std::regex_match (text, m, line))
                    lines.push_back ({ m[5], m[6], m[7], m[8], m[9], std::stod (m[4]) });
            }
            return lines;
        }

        const ardix::test::ScopedUserEnvironment user;
    };

    // Writes an id as the log does, in hexadecimal without leading zeros, so that it can be
    // compared with Line::id.
    std::string low16 (long long id) { return juce::String::toHexString ((int) (id & 0xffff)).toStdString(); }
}

TEST_F (DiagLog, withoutTheMarkerFileNothingIsLoggedOrCreated)
{
    // The second pass puts a folder where the marker should be: only a file may enable the log.
    for (const bool markerIsAFolder : { false, true })
    {
        if (markerIsAFolder)
            marker().createDirectory();

        {
            // The inner scope destroys the Log before the directory is examined, so anything
            // written on destruction would be found as well.
            Log log;
            EXPECT_FALSE (log.isEnabled());
            EXPECT_FALSE (log.isThreadRunning());
            log.push (1, "KEY_POS", "Key", 1.0f, 2.0f);
            log.flush();
        }

        EXPECT_FALSE (logFile().exists());
        EXPECT_EQ (user.workingDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), markerIsAFolder ? 1 : 0);
    }
}

TEST_F (DiagLog, theSessionHeaderFollowsEarlierContentAndTheEventsFollowInOrder)
{
    marker().create();
    logFile().replaceWithText ("earlier session\r\n");
    // Taken from the clock that the event times are compared with, in seconds. The lines carry
    // three decimals, so the bounds below allow 0.001 s for rounding.
    const double before = juce::Time::getMillisecondCounterHiRes() / 1000.0;

    {
        Log log;
        ASSERT_TRUE (log.isEnabled());
        EXPECT_TRUE (log.isThreadRunning());
        EXPECT_EQ (log.getThreadName(), "Ardix diag");
        log.push (0x1234abcd, "ABCDEFGHIJKLMNOPQRST", "first", 0.5f, -1.234f);
        log.push (0x000f, "KEY_POS", "second", 7.0f, 512.0f);
        log.flush();
        log.push (42, "KEY_DOSE", "third", 0.0f, 0.0f);
    }   // the last event is written when the log goes

    const double after = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    const auto text = logText();
    // rfind with position 0 tests for a prefix: the old text must stay first, followed by an empty
    // line and the header. The count of one header shows that the second write, on destruction,
    // adds no other.
    EXPECT_EQ (text.rfind ("earlier session\r\n\r\n==== ", 0), 0u) << text;
    EXPECT_EQ (countHeaders(), 1);

    const auto lines = eventLines();
    ASSERT_EQ (lines.size(), 3u) << text;
    EXPECT_EQ (lines[0].tag, "ABCDEFGHIJKLMNO");
    EXPECT_EQ (lines[0].id, "abcd");
    EXPECT_EQ (lines[0].text, "first");
    EXPECT_EQ (lines[0].x, "0.50");
    EXPECT_EQ (lines[0].y, "-1.23");
    EXPECT_EQ (lines[1].id, "f");
    EXPECT_EQ (lines[1].text, "second");
    EXPECT_EQ (lines[2].text, "third");

    for (const auto& line : lines)
    {
        EXPECT_GE (line.time, before - 0.001);
        EXPECT_LE (line.time, after + 0.001);
    }
}

TEST_F (DiagLog, theWriterThreadAppendsWaitingEventsOnItsOwn)
{
    // No flush here: the Log is still alive while the file is polled, so only its thread can have
    // written the line.
    marker().create();
    Log log;
    log.push (9, "KEY_CTL", "Key", 10.0f, -1.0f);

    // The writer wakes every 200 ms; a loaded machine gets ample time (30 s).
    for (int attempt = 0; attempt < 1500 && eventLines().empty(); ++attempt)
        juce::Thread::sleep (20);

    ASSERT_EQ (eventLines().size(), 1u);
    EXPECT_EQ (eventLines()[0].tag, "KEY_CTL");
}

TEST_F (DiagLog, eventsFromSeveralAudioThreadsAtOnceAllReachTheFileWholeAndInOrder)
{
    constexpr int threads = 4, perThread = 1000;   // 4000 fit in the queue even if the writer sleeps
    marker().create();

    {
        Log log;
        std::atomic<bool> go { false };
        std::vector<std::thread> audioThreads;

        for (int t = 0; t < threads; ++t)
            audioThreads.emplace_back ([&, t]
            {
                // The low 16 bits are the instance number, 1 to 4, since the large factor leaves
                // them at zero; the higher bits must vanish from the file. The LL suffix matters,
                // as 0x5a5a0000 x 4 does not fit in 32 bits.
                const long long token = 0x5a5a0000LL * (t + 1) + t + 1;
                const auto text = "instance " + std::to_string (t + 1);
                while (! go.load()) {}
                for (int i = 0; i < perThread; ++i)
                    log.push (token, "KEY_POS", text.c_str(), (float) i, (float) (t + 1));
            });

        go = true;
        for (auto& t : audioThreads)
            t.join();
        log.flush();
    }

    // Id, text and y each carry the instance number, so a line mixing two events contradicts
    // itself. x must count up from 0 for each instance, which reveals a lost, repeated or
    // misplaced event; an id not met before starts at 0 in the map.
    std::map<std::string, int> next;
    for (const auto& line : eventLines())
    {
        const int instance = std::stoi (line.id, nullptr, 16);
        ASSERT_EQ (line.text, "instance " + std::to_string (instance));
        ASSERT_EQ (line.y, std::to_string (instance) + ".00");
        ASSERT_EQ (line.x, std::to_string (next[line.id]++) + ".00") << "instance " << instance;
    }

    ASSERT_EQ (next.size(), (size_t) threads);
    for (const auto& [id, count] : next)
        EXPECT_EQ (count, perThread) << "instance " << id;
}

TEST_F (DiagLog, keyEventsComeOnceASecondOfAudio)
{
    marker().create();
    Log log;
    KeyEvents events;

    KeyBlockFacts block;
    block.numSamples = 512;
    block.sampleRate = 48000.0;
    block.playing = true;

    // Returns the number of event lines in the file so far, not those added by this call. The
    // position moves on after afterBlock, so a block reports the time at which it starts.
    const auto runBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            events.afterBlock (log, 0x3fa2, block);
            block.timeInSamples += block.numSamples;
        }
        log.flush();
        return eventLines().size();
    };

    // 93 x 512 = 47616 samples fall short of 48000, so nothing is due yet. The second report comes
    // by block 188, at 96256 samples.
    EXPECT_EQ (runBlocks (93), 0u);
    EXPECT_EQ (runBlocks (1), 3u) << "94 x 512 = 48128 samples reach a second at 48 kHz";
    EXPECT_EQ (runBlocks (93), 3u);
    EXPECT_EQ (runBlocks (1), 6u);

    const auto lines = eventLines();
    const char* tags[] { "KEY_CTL", "KEY_POS", "KEY_DOSE" };
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i].tag, tags[i % 3]);
        EXPECT_EQ (lines[i].id, "3fa2");
        EXPECT_EQ (lines[i].text, "Key");
    }

    // The position is that of the block's start: 93 x 512 / 48000 = 0.992 s.
    EXPECT_EQ (lines[1].x, "0.99") << "93 x 512 samples in: the block that made the second";
    EXPECT_EQ (lines[1].y, "512.00");
    EXPECT_EQ (lines[4].x, "1.99") << "187 x 512 samples in";
}

TEST_F (DiagLog, keyEventsReportTheHostStateTheControllerAndTheDose)
{
    marker().create();
    Log log;
    KeyEvents events;

    // The x of KEY_CTL packs three flags as decimal digits: 100 for offline, 10 for playing and 1
    // for beatActive, so all three give 111. Its y is the controller's age in milliseconds, passed
    // on as it is, -1 included.
    struct Case { bool offline, playing, beatActive; float age; const char* ctlX; const char* ctlY; };
    const Case cases[] {
        { false, false, false, -1.0f,  "0.00",   "-1.00" },
        { false, true,  false, -1.0f,  "10.00",  "-1.00" },
        { true,  false, false, 35.0f,  "100.00", "35.00" },
        { false, false, true,  -1.0f,  "1.00",   "-1.00" },
        { true,  true,  true,  250.0f, "111.00", "250.00" },
    };

    for (const auto& c : cases)
    {
        KeyBlockFacts block;
        block.numSamples = block.sampleRate = 44100;   // a second per block: events every time
        block.offline = c.offline;
        block.playing = c.playing;
        block.beatActive = c.beatActive;
        block.controllerAgeMs = c.age;
        events.afterBlock (log, 7, block);
    }

    // The sums are reported as percentages of the samples counted: 250 of 1000 gives 25.00 and 50
    // of 1000 gives 5.00.
    events.doseSamples = 1000.0;
    events.dosePresence = 250.0;
    events.doseDips = 50.0;
    // sampleRate is left at its default; the 2.00 s expected below for sample 88200 holds only if
    // that default is 44100.
    KeyBlockFacts second;
    second.numSamples = 44100;
    second.timeInSamples = 88200;
    events.afterBlock (log, 7, second);
    // The same block again, with the sums now cleared: the dose must read 0.00 even though no
    // samples were counted.
    events.afterBlock (log, 7, second);

    log.flush();
    const auto lines = eventLines();
    // Five cases and two further blocks give three lines each: 15 + 6 = 21. Within a report the
    // order is KEY_CTL, KEY_POS, KEY_DOSE, which the index arithmetic below relies on.
    ASSERT_EQ (lines.size(), 3 * std::size (cases) + 6);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_EQ (lines[3 * i].x, cases[i].ctlX) << "case " << i;
        EXPECT_EQ (lines[3 * i].y, cases[i].ctlY) << "case " << i;
    }

    const auto& dose = lines[3 * std::size (cases) + 2];
    EXPECT_EQ (dose.tag, "KEY_DOSE");
    EXPECT_EQ (dose.x, "25.00");
    EXPECT_EQ (dose.y, "5.00");
    EXPECT_EQ (lines[3 * std::size (cases) + 1].x, "2.00") << "position in seconds";
    EXPECT_EQ (lines.back().x, "0.00") << "the dose sums start again after each report";
    EXPECT_EQ (lines.back().y, "0.00");
}

TEST_F (DiagLog, aHostProcessWritesOneHeaderWhateverTheNumberOfInstances)
{
    marker().create();

    // The second session runs on the file left by the first, so header and line counts add up
    // across sessions.
    for (int session = 1; session <= 2; ++session)
    {
        const auto before = logText();
        const auto host = ardix::test::runTestHost ({ "diag-host", "3", "94" });
        ASSERT_EQ (host.exitCode, 0);
        // The host prints one id per instance and then its allocation count.
        ASSERT_EQ (host.lines.size(), 4) << host.lines.joinIntoString ("\n");
        EXPECT_EQ (host.lines[3], "allocations 0") << "pushing from the audio path allocates nothing";

        EXPECT_EQ (logText().rfind (before, 0), 0u) << "appended to what the file held";
        EXPECT_EQ (countHeaders(), session);

        const auto lines = eventLines();
        ASSERT_EQ (lines.size(), 9u * (size_t) session);

        for (int instance = 0; instance < 3; ++instance)
        {
            const auto id = low16 (host.lines[instance].getLargeIntValue());
            std::vector<std::string> seen;

            // Skips the nine lines of the earlier session, since ids cut to 16 bits could occur in
            // both.
            for (size_t i = 9u * (size_t) (session - 1); i < lines.size(); ++i)
                if (lines[i].id == id)
                    seen.push_back (lines[i].tag + " " + lines[i].text + " " + lines[i].x + " " + lines[i].y);

            EXPECT_EQ (seen, (std::vector<std::string> { "KEY_CTL Key 0.00 -1.00", "KEY_POS Key 0.00 512.00", "KEY_DOSE Key 0.00 0.00" }))
                << "instance " << instance;
        }
    }
}

TEST_F (DiagLog, aHostProcessWithoutTheMarkerLeavesNoFile)
{
    const auto host = ardix::test::runTestHost ({ "diag-host", "2", "94" });
    ASSERT_EQ (host.exitCode, 0);
    EXPECT_EQ (user.workingDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (DiagLog, aLinkBlockRefusedForWhatWasAtItsNameIsLoggedOncePerProcess)
{
    // Another program made the registry open to every user (mode 0666) before the host ran.
    marker().create();
    const ardix::test::LinkTestBlocks blocks;
    const auto name = ardix::test::registryName (blocks.tag);
    // O_EXCL makes the call fail if the name is already taken, so the test is sure to own the
    // block it prepares.
    const int fd = shm_open (name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE (fd, 0);
    // The mode is set with fchmod because the process's umask can strip bits from a mode given to
    // shm_open. The block gets the registry's size, which leaves the mode as the thing to object
    // to.
    ASSERT_TRUE (ftruncate (fd, (off_t) ardix::test::wire::registrySize) == 0 && fchmod (fd, 0666) == 0);
    close (fd);

    const auto host = ardix::test::runTestHost ({ "--links", blocks.tag, "diag-host", "3", "94" });
    ASSERT_EQ (host.exitCode, 0);

    std::vector<std::string> refusals;
    for (const auto& line : eventLines())
        if (line.tag == "LINK_REFUSED")
            refusals.push_back (line.text + " " + line.x + " " + line.y);
    // x is the user id of the block's owner and y its mode, with the octal digits 666 written as a
    // decimal number.
    EXPECT_EQ (refusals, (std::vector<std::string> { "ArdixLink_v2_: not of mode 0600 " + std::to_string (geteuid()) + ".00 666.00" }));
    EXPECT_EQ (eventLines().size(), 9u + 1u) << "the three instances' events besides";
}
