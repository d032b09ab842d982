#pragma once

#include "Event.h"

#include <juce_core/juce_core.h>

#include <string>

namespace ardix::diag
{

/** The line that opens a logging session: an empty line, then
    "==== 5 Mar 2025 9:03:07 : mouchard Ardix allumé". Lines end in "\r\n"; UTF-8. */
std::string openingHeader (const juce::Time& now);

/** One event as a log line, `writtenAt` being the local time the line is written:
    "14:03:09  t=12345.678s  KEY_POS #3fa2  Key  0.52  7.00\r\n". Tag and text are copied as
    bytes; the id shows its low 16 bits in lower-case hex. */
std::string eventLine (const Ev& event, const juce::Time& writtenAt);

} // namespace ardix::diag
