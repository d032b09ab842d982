#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace ardix::test
{

/** Another program running beside the test, its standard output read through a pipe (its
    standard error goes to the test's). Killed and reaped when this object goes. */
class Subprocess
{
public:
    /** Starts args[0] with the arguments; `runAsUid` >= 0 runs it as that user (needs root). */
    explicit Subprocess (const std::vector<std::string>& args, int runAsUid = -1);
    ~Subprocess();

    /** The next line of output without its newline; empty at the end or after the timeout. */
    std::string readLine (int timeoutMs = 20000);

    /** The rest of the output, up to the end. */
    std::string readAll (int timeoutMs = 60000);

    /** Waits for the end: the exit status, or 128 + the signal that ended it. */
    int wait();

    void kill();

    /** Asks it to stop, as a user's Ctrl-C or a session's end does (SIGTERM). */
    void terminate();

    pid_t processId() const { return pid; }

private:
    bool fill (int timeoutMs);

    int output = -1;
    pid_t pid = -1;
    std::string pending;
    bool finished = false;
    int status = 0;
};

/** Runs a program to its end; returns its output and puts its exit status in `status`. */
std::string run (const std::vector<std::string>& args, int* status = nullptr);

} // namespace ardix::test
