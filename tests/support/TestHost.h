#pragma once

#include <juce_core/juce_core.h>

#include <iostream>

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

    // Its standard error comes with the output: a failed jassert in it (live in the sanitizer
    // builds) is passed on, for CTest to fail the test that ran it.
    for (const auto& line : run.lines)
        if (line.contains ("JUCE Assertion failure"))
            std::cerr << line << std::endl;
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

} // namespace ardix::test
