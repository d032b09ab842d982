/*
 * Turns SIGTERM into a lock-free flag for ordinary code to poll, since a signal handler may safely
 * do little more.
 */
#include "StandaloneTermination.h"

#include <atomic>
#include <csignal>

namespace merok
{

namespace
{
    std::atomic<bool> terminated { false };
    static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

    extern "C" void noteTermination (int) { terminated.store (true); }
}

void quitOnTermination()
{
    struct sigaction action {};
    action.sa_handler = noteTermination;
    sigemptyset (&action.sa_mask);
    // Many system calls the signal interrupts then resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, nullptr);
}

bool terminationRequested() noexcept { return terminated.load(); }

} // namespace merok
