#pragma once

namespace merok
{

/** The Standalone ended by SIGTERM (a session's logout, `kill`) quits as its window's close
    button does, so that it saves the plug-in's state (its zoom, its name) and its window's place
    on the way out rather than dying with them; its audio settings are written as they change
    (AudioSettingsAutosave). The signal only raises a flag; the processor's timer [message
    thread] sees it and quits. */
void quitOnTermination();           // installs the handler; once per process is enough
bool terminationRequested() noexcept;

} // namespace merok
