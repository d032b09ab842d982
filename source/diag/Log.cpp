/*
 * Carries events from the audio threads to a text file: push fills a queue slot, and the writer
 * thread wakes at intervals to drain the queue into one string and append it. The marker is looked
 * up once, in the constructor, and when it is absent no thread starts and push returns at once.
 */
#include "Log.h"
#include "EventLine.h"

namespace ardix::diag
{

namespace
{
    // What the framework makes of a path that is not absolute: a file of the working directory.
    juce::File resolve (const char* path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    void append (const juce::File& file, const std::string& text)
    {
        // Opening an existing file this way continues at its end, so earlier sessions are kept.
        juce::FileOutputStream out (file);

        if (out.openedOk())
            out.write (text.data(), text.size());
    }

    constexpr int writeIntervalMs = 200;
    constexpr int stopTimeoutMs = 1000;
}

Log& Log::get()
{
    static Log log;
    return log;
}

Log::Log()
    : juce::Thread ("Ardix diag"),
      enabled (resolve (markerPath).existsAsFile()),
      file (enabled ? resolve (logPath) : juce::File())
{
    if (! enabled)
        return;

    // Written before the thread starts, so no event line can come ahead of the header.
    append (file, openingHeader (juce::Time::getCurrentTime()));
    startThread();
}

Log::~Log()
{
    // The writer stops first; the flush then collects what was pushed after its last pass.
    stopThread (stopTimeoutMs);
    flush();
}

void Log::push (long long id, const char* tag, const char* text, float x, float y) noexcept
{
    if (! enabled)
        return;

    const double now = juce::Time::getMillisecondCounterHiRes() / 1000.0;

    fifo.push ([&] (Ev& event) { fillEvent (event, now, id, tag, text, x, y); });
}

void Log::flush()
{
    // Held until the file is written, so two flushes cannot swap the order of their batches.
    const std::lock_guard<std::mutex> reader (flushing);

    const auto writtenAt = juce::Time::getCurrentTime();
    std::string lines;

    fifo.popAll ([&] (const Ev& event) { lines += eventLine (event, writtenAt); });

    if (! lines.empty())
        append (file, lines);
}

void Log::run()
{
    while (! threadShouldExit())
    {
        wait (writeIntervalMs);
        flush();
    }
}

} // namespace ardix::diag
