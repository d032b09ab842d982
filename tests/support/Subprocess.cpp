/*
 * Starts a program with its standard output on a pipe and collects that output under a time limit.
 * fill moves one chunk from the pipe into pending, from which readLine and readAll take their
 * results. An output of -1 marks the end of the stream, and finished marks a child that has been
 * reaped, after which its pid is no longer used for signals.
 */
#include "Subprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace ardix::test
{

namespace
{
    pid_t start (const std::vector<std::string>& args, int runAsUid, int& readEnd)
    {
        int fds[2];
        if (args.empty() || pipe (fds) != 0)
            return -1;

        // Everything the child needs is built before fork: after it only exec-safe calls.
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which stay alive until execv has copied them.
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);

        const pid_t child = fork();
        if (child == 0)
        {
            dup2 (fds[1], STDOUT_FILENO);
            close (fds[0]);
            close (fds[1]);
            // The group changes first: once setuid has given up root, setgid would be refused.
            if (runAsUid >= 0 && (setgid ((gid_t) runAsUid) != 0 || setuid ((uid_t) runAsUid) != 0))
                _exit (126);
            execv (argv[0], argv.data());
            // _exit skips the exit handlers and stdio buffers copied from the test process. 127
            // means the program could not be executed, 126 that the user switch failed.
            _exit (127);
        }

        // The parent has to drop its copy of the write end, or read would not report the end when
        // the child exits.
        close (fds[1]);
        readEnd = fds[0];
        return child;
    }
}

Subprocess::Subprocess (const std::vector<std::string>& args, int runAsUid)
{
    pid = start (args, runAsUid, output);
}

Subprocess::~Subprocess()
{
    // Killing first keeps wait from blocking on a child that is still running.
    kill();
    wait();
    if (output >= 0)
        close (output);
}

bool Subprocess::fill (int timeoutMs)
{
    if (output < 0)
        return false;

    pollfd p { output, POLLIN, 0 };
    // A timeout returns false with the pipe still open, so a later call can go on reading.
    if (poll (&p, 1, timeoutMs) <= 0)
        return false;

    char buffer[4096];
    const auto got = read (output, buffer, sizeof (buffer));
    if (got <= 0)
    {
        close (output);
        output = -1;
        return false;
    }

    pending.append (buffer, (size_t) got);
    return true;
}

std::string Subprocess::readLine (int timeoutMs)
{
    // One deadline covers the whole line, however many chunks it arrives in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        if (const auto newline = pending.find ('\n'); newline != std::string::npos)
        {
            auto line = pending.substr (0, newline);
            pending.erase (0, newline + 1);
            return line;
        }

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        // Text without a newline stays in pending: after "a\nb" and the end, the calls give "a",
        // then an empty string, and readAll still returns "b".
        if (left <= 0 || ! fill ((int) left))
            return {};
    }
}

std::string Subprocess::readAll (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || ! fill ((int) left))
            break;
    }

    return std::exchange (pending, {});
}

int Subprocess::wait()
{
    if (! finished && pid > 0)
    {
        int raw = 0;
        while (waitpid (pid, &raw, 0) < 0 && errno == EINTR) {}
        // A child ended by SIGKILL (9) gives 137.
        status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 128 + WTERMSIG (raw);
        finished = true;
    }
    return status;
}

void Subprocess::kill()
{
    if (! finished && pid > 0)
        ::kill (pid, SIGKILL);
}

void Subprocess::terminate()
{
    if (! finished && pid > 0)
        ::kill (pid, SIGTERM);
}

std::string run (const std::vector<std::string>& args, int* status)
{
    Subprocess process (args);
    // The output is read before waiting, since a child blocked on a full pipe would not exit.
    auto text = process.readAll();
    const int result = process.wait();
    if (status != nullptr)
        *status = result;
    return text;
}

} // namespace ardix::test
