/*
 * Keeps one line on standard error that each update overwrites in place. Both show functions build
 * a text and pass it to draw(), which shortens it to the terminal; clear() wipes it before other
 * output.
 */
#include "TerminalProgress.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <sys/ioctl.h>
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
    char count[48];
    std::snprintf (count, sizeof (count), " %d/%d files", filesDone, files);
    // The bar shrinks to what the terminal leaves beside the count.
    const int width = std::min (30, columns() - 3 - (int) std::strlen (count));
    // The 3 covers two brackets and the column draw() leaves free. With 20 columns and " 3/12
    // files" (11 characters) the bar gets 6, one of them filled; with 18 it would get 4, so the
    // count stands alone.
    if (width < 5)
    {
        draw (count + 1);
        return;
    }
    const int full = filesDone * width / files;
    const auto bar = std::string ((size_t) full, '#') + std::string ((size_t) (width - full), '.');
    draw (("[" + bar + "]" + count).c_str());
}

int TerminalProgress::columns()
{
    struct winsize size {};
    // Falls back to 80 when the width cannot be read or is zero.
    return ioctl (fileno (stderr), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

void TerminalProgress::draw (const char* text)
{
    if (! enabled)
        return;
    // A line as wide as the terminal would wrap, and each update would leave a line behind.
    const auto fitting = std::string (text).substr (0, (size_t) std::max (1, columns() - 1));
    const std::lock_guard<std::mutex> guard (lock);
    // Return to the line's start and erase it, or a shorter text would leave the old one's tail.
    std::fprintf (stderr, "\r\033[K%s", fitting.c_str());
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
