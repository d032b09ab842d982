// A stand-in for another plug-in process of the suite, driven by the link tests: it runs the
// plug-in's own link operations on the blocks of a test tag and prints what they return.
//
//   ardix_link_peer TAG [--clock MS] COMMAND ARGS [+ COMMAND ARGS ...]
//
//   claim TOKEN              -> "slot N"           name SLOT KIND TEXT
//   find TEXT EXCLUDE        -> "found N"          beat SLOT
//   hold SLOT MS             -> "holding", then beats every 50 ms for MS ms (negative: until killed);
//                            SLOT "claimed" is the entry of the last claim
//   wait-until MS            sleeps until that wall-clock time
//   peaks SLOT START N       pushes N samples -(i + 1) / 1024 at START (negative: continue)
//   key SLOT CONFIDENCE TUNING CODE                   release SLOT TOKEN
//   chord SLOT TOKEN CELL CHORD                       power SLOT TOKEN CELL POWER
//   settings SLOT CELL       -> "none" or "settings" and the 12 fields in order
//   map                      -> "mapped R P", 1 or 0 for each block
//   garbage SEED             random bytes over both blocks after their headers
//
// --clock fixes the wall clock of the link code at MS, to stand exactly on a threshold.

#include "link/ProductionLink.h"
#include "link/Registry.h"
#include "link/SharedBlock.h"
#include "link/WallClock.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
    std::int64_t fixedNow = 0;
    int lastClaimed = -1;
    std::int64_t fixedClock() noexcept { return fixedNow; }

    void say (const std::string& line)
    {
        std::printf ("%s\n", line.c_str());
        std::fflush (stdout);
    }

    void sleepUntil (std::int64_t wallClockMs)
    {
        using namespace std::chrono;
        const auto now = duration_cast<milliseconds> (system_clock::now().time_since_epoch()).count();
        if (wallClockMs > now)
            std::this_thread::sleep_for (milliseconds (wallClockMs - now));
    }

    void hold (int slot, long long ms)
    {
        say ("holding");
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (ms < 0 || std::chrono::steady_clock::now() < end)
        {
            merok::link::heartbeat (slot);
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

    void fillWithGarbage (void* block, std::size_t size, unsigned seed)
    {
        std::mt19937_64 random (seed);
        auto* bytes = static_cast<unsigned char*> (block);
        for (std::size_t i = 8; i + 8 <= size; i += 8)
        {
            const auto word = random();
            std::memcpy (bytes + i, &word, 8);
        }
    }

    std::string settingsLine (const std::optional<merok::link::prod::Settings>& s)
    {
        if (! s)
            return "none";

        char line[512];
        std::snprintf (line, sizeof (line), "settings %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %.9g %.9g %.9g %d",
                       s->highPassHz, s->lowPassHz, s->presence, s->duckDepthDb, s->duckPeriod, s->duckShape,
                       s->duckStereoOffset, s->active, s->dipsAmount, s->bellHz, s->bellDb, s->reserved);
        return line;
    }

    /** Runs one command; false when it is not understood. */
    bool runCommand (const std::vector<std::string>& a)
    {
        namespace link = merok::link;
        namespace prod = merok::link::prod;
        const auto n = a.size();
        const auto num = [&] (std::size_t i) { return std::stoll (a.at (i)); };
        const auto real = [&] (std::size_t i) { return std::stof (a.at (i)); };
        const auto is = [&] (const char* name, std::size_t args) { return a[0] == name && n == args + 1; };

        if (is ("claim", 1))
        {
            lastClaimed = link::claimSlot (num (1));
            say ("slot " + std::to_string (lastClaimed));
        }
        else if (is ("name", 3))      link::setName ((int) num (1), juce::String::fromUTF8 (a[3].c_str()), (int) num (2));
        else if (is ("find", 2))      say ("found " + std::to_string (link::findByName (juce::String::fromUTF8 (a[1].c_str()), (int) num (2))));
        else if (is ("beat", 1))      link::heartbeat ((int) num (1));
        else if (is ("hold", 2))      hold (a[1] == "claimed" ? lastClaimed : (int) num (1), num (2));
        else if (is ("wait-until", 1)) sleepUntil (num (1));
        else if (is ("key", 4))       link::writeKey ((int) num (1), real (2), real (3), (int) num (4));
        else if (is ("release", 2))   link::releaseSlot ((int) num (1), num (2));
        else if (is ("chord", 4))     prod::writeChordCell ((int) num (1), num (2), num (3), (int) num (4));
        else if (is ("power", 4))     prod::writePowerCell ((int) num (1), num (2), num (3), real (4));
        else if (is ("settings", 2))  say (settingsLine (prod::readSettings ((int) num (1), num (2))));
        else if (is ("peaks", 3))
        {
            std::vector<float> samples ((std::size_t) num (3));
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = -(float) (i + 1) / 1024.0f;
            link::pushPeaks ((int) num (1), num (2), samples.data(), (int) samples.size());
        }
        else if (is ("map", 0))
        {
            say (std::string ("mapped ") + (link::registryBlock() != nullptr ? "1" : "0") + " "
                 + (prod::productionBlock() != nullptr ? "1" : "0"));
        }
        else if (is ("garbage", 1))
        {
            if (auto* r = link::registryBlock())
                fillWithGarbage (r, sizeof (*r), (unsigned) num (1));
            if (auto* p = prod::productionBlock())
                fillWithGarbage (p, sizeof (*p), (unsigned) num (1) + 1);
        }
        else
            return false;

        return true;
    }
}

int main (int argc, char** argv)
{
    std::vector<std::string> args (argv + 1, argv + argc);
    if (args.empty() || ! merok::link::useTestBlocks (args[0]))
    {
        std::fprintf (stderr, "ardix_link_peer: the first argument must be a test tag\n");
        return 2;
    }

    std::size_t i = 1;
    if (args.size() > 2 && args[1] == "--clock")
    {
        fixedNow = std::stoll (args[2]);
        merok::link::useClockForTests (fixedClock);
        i = 3;
    }

    while (i < args.size())
    {
        std::vector<std::string> command;
        for (; i < args.size() && args[i] != "+"; ++i)
            command.push_back (args[i]);
        ++i;

        if (command.empty() || ! runCommand (command))
        {
            std::fprintf (stderr, "ardix_link_peer: cannot run '%s'\n", command.empty() ? "" : command[0].c_str());
            return 2;
        }
    }
    return 0;
}
