// A second process with the plug-in's code, for the tests of what is decided once per process
// (the diagnostics log) and of a sibling plug-in writing the shared settings file.
//
//   ardix_test_host [--links TAG] COMMAND     the suite links on the blocks of test tag TAG
//                                             (removed at the end), else on the process's own
//   ardix_test_host settings-set KEY JSON     Settings::set (KEY, the parsed JSON value)
//   ardix_test_host diag-host N BLOCKS        N key processors, each prepared at 48 kHz and fed
//                                             BLOCKS blocks of 512 samples of silence; prints each
//                                             instance's token, then the heap allocations made by
//                                             the processing ("allocations 0")
//
// It runs in the caller's working directory and environment.

#include "AllocationCount.h"
#include "link/SharedBlock.h"
#include "processor/KeyProcessor.h"
#include "settings/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

namespace
{
    /** The processors claim entries in the suite links: shared-memory blocks of this process's
        own, never those of a session of the user, removed at the end. */
    struct LinkBlocksOfThisProcess
    {
        explicit LinkBlocksOfThisProcess (const std::string& tag) { merok::link::useTestBlocks (tag); }
        ~LinkBlocksOfThisProcess() { merok::link::removeTestBlocks(); }
    };

    int setSetting (const char* key, const char* json)
    {
        merok::Settings::set (key, juce::JSON::fromString (json));
        return 0;
    }

    int runInstances (int instances, int blocks)
    {
        const juce::ScopedJuceInitialiser_GUI juce;   // the processor's parameter state wants a message manager
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;

        std::vector<std::unique_ptr<merok::KeyProcessor>> processors;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < instances; ++i)
        {
            processors.push_back (std::make_unique<merok::KeyProcessor>());
            processors.back()->prepareToPlay (sampleRate, blockSize);
            std::printf ("%lld\n", (long long) processors.back()->linkToken);
        }

        int allocations = 0;
        {
            const ardix::test::AllocationCount count;
            for (int b = 0; b < blocks; ++b)
                for (auto& processor : processors)
                {
                    buffer.clear();
                    processor->processBlock (buffer, midi);
                }
            allocations = count.count();
        }

        std::printf ("allocations %d\n", allocations);
        return 0;
    }
}

int main (int argc, char** argv)
{
    // "--links TAG" first: the blocks of that test tag (the caller prepared them), else the
    // process's own.
    std::string tag = "h" + std::to_string (getpid()) + ".";
    if (argc > 2 && std::string (argv[1]) == "--links")
    {
        tag = argv[2];
        argc -= 2;
        argv += 2;
    }
    const LinkBlocksOfThisProcess links (tag);
    const juce::String command (argc > 1 ? argv[1] : "");

    if (command == "settings-set" && argc == 4)
        return setSetting (argv[2], argv[3]);

    if (command == "diag-host" && argc == 4)
        return runInstances (std::atoi (argv[2]), std::atoi (argv[3]));

    std::fprintf (stderr, "usage: ardix_test_host [--links TAG] settings-set KEY JSON | diag-host N BLOCKS\n");
    return 2;
}
