#pragma once

#include "EventQueue.h"

#include <juce_core/juce_core.h>

#include <mutex>

namespace ardix::diag
{

/** The optional diagnostics event log, one per host process, shared by every instance.

    Logging is on when the marker file exists in the process's working directory when the
    log is built; creating or removing the marker later changes nothing until the process
    restarts. When on, the audio threads record small fixed-size events and the thread
    "Ardix diag" appends them to the log file as text lines every 200 ms.

    Threads: push [any audio thread, several at once: lock-free, allocation-free];
    flush [the writer thread, or any other non-audio thread]; construction and destruction
    [the process's first user and its exit]. */
class Log : public juce::Thread
{
public:
    /** The framework resolves these against the working directory on macOS and Linux, where
        each names a single file whose name holds the backslashes. */
    static constexpr const char* markerPath = "C:\\KOVRA\\ardix_diag.on";
    static constexpr const char* logPath = "C:\\KOVRA\\ardix_diag.log";

    /** The process-wide log, built on first use. */
    static Log& get();

    /** Looks for the marker now; when it is there, writes the opening header and starts the
        writer. Code outside tests reaches the log through get(). */
    Log();
    ~Log() override;

    bool isEnabled() const noexcept { return enabled; }

    /** Records one event; does nothing when logging is off. A full queue (4095 events
        waiting) drops the event. Tag and text are cut to 15 and 47 bytes. */
    void push (long long id, const char* tag, const char* text, float x, float y) noexcept;

    /** Appends every waiting event to the log file, in order of recording. Events taken from
        the queue are lost when the file cannot be opened. */
    void flush();

    void run() override;

private:
    const bool enabled;
    const juce::File file;
    EventQueue fifo;
    std::mutex flushing;   // the queue has one reader at a time; push never touches this

    JUCE_DECLARE_NON_COPYABLE (Log)
};

} // namespace ardix::diag
