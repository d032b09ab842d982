#include "TerminalProgress.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace ardix::analyse
{

TerminalProgress::TerminalProgress (int fileCount)
    : files (fileCount), enabled (isatty (fileno (stderr)) != 0)
{
}

void TerminalProgress::showSeconds (double secondsDone)
{
    char text[64];
    std::snprintf (text, sizeof (text), "analysing: %.0f s of audio done", secondsDone);
    draw (text);
}

void TerminalProgress::showFiles (int filesDone)
{
    if (files < 2 || filesDone >= files)
        return;
    constexpr int width = 30;
    const int full = filesDone * width / files;
    const auto bar = std::string ((size_t) full, '#') + std::string ((size_t) (width - full), '.');
    char text[96];
    std::snprintf (text, sizeof (text), "[%s] %d/%d files", bar.c_str(), filesDone, files);
    draw (text);
}

void TerminalProgress::draw (const char* text)
{
    if (! enabled)
        return;
    const std::lock_guard<std::mutex> guard (lock);
    std::fprintf (stderr, "\r\033[K%s", text);
    std::fflush (stderr);
    shown = true;
}

void TerminalProgress::clear()
{
    if (! enabled)
        return;
    const std::lock_guard<std::mutex> guard (lock);
    if (shown)
        std::fputs ("\r\033[K", stderr);
    shown = false;
}

} // namespace ardix::analyse
