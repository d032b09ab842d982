#pragma once

#include <juce_core/juce_core.h>

namespace ardix::test
{

/** What a run of the test host printed and how it ended. */
struct HostRun
{
    int exitCode = -1;
    juce::StringArray lines;
};

/** Runs the test host (a separate process with the plug-in's code) in the current working
    directory and environment, and waits for it to end. */
inline HostRun runTestHost (const juce::StringArray& arguments)
{
    juce::StringArray command { ARDIX_TEST_HOST };
    command.addArray (arguments);

    HostRun run;
    juce::ChildProcess process;

    if (! process.start (command))
        return run;

    run.lines.addLines (process.readAllProcessOutput());
    run.lines.removeEmptyStrings();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

} // namespace ardix::test
