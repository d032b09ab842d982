#pragma once

namespace merok
{

/** The Standalone ended by SIGTERM (a session's logout, `kill`) quits as its window's close
    button does, so that it saves its audio settings on the way out rather than dying with them.
    The signal only raises a flag; the processor's timer [message thread] sees it and quits. */
void quitOnTermination();           // installs the handler; once per process is enough
bool terminationRequested() noexcept;

} // namespace merok
