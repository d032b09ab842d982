#pragma once

#include <mutex>

namespace ardix::analyse
{

/** A progress line on standard error, drawn only when it is a terminal, and cleared before any
    result line is printed so that the two never run into each other. [any thread] */
class TerminalProgress
{
public:
    explicit TerminalProgress (int fileCount);

    void showSeconds (double secondsDone);   // one long file: the audio done so far
    void showFiles (int filesDone);          // several files: a bar
    void clear();

private:
    void draw (const char* text);
    static int columns();   // of the terminal now: it may be resized while a batch runs

    const int files;
    const bool enabled;
    bool shown = false;
    std::mutex lock;
};

} // namespace ardix::analyse
