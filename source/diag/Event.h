#pragma once

#include <type_traits>

namespace ardix::diag
{

/** One diagnostics event, a fixed-size value so that the audio thread can record it in place. */
struct Ev
{
    double time = 0.0;  // seconds of the high-resolution millisecond counter
    long long id = 0;   // the caller's identity (a processor's link token); the log shows its low 16 bits
    char tag[16] {};    // at most 15 bytes, NUL-terminated
    float x = 0.0f;
    float y = 0.0f;
    char text[48] {};   // at most 47 bytes, NUL-terminated
};

static_assert (std::is_trivially_copyable_v<Ev>);

/** Fills every field of the event; tag and text are cut to 15 and 47 bytes and the rest of
    each field is zeroed. A null tag or text counts as empty. [audio thread] */
void fillEvent (Ev& event, double time, long long id, const char* tag, const char* text, float x, float y) noexcept;

} // namespace ardix::diag
