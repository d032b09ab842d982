/*
 * Writes an event in place, without allocating, so it can fill a queue slot directly.
 */
#include "Event.h"

#include <cstddef>

namespace ardix::diag
{

namespace
{
    template <std::size_t size>
    void copyCut (char (&field)[size], const char* source) noexcept
    {
        std::size_t i = 0;

        // Stops one short of the size: a 16-byte tag takes at most 15 bytes and keeps its NUL.
        if (source != nullptr)
            for (; i + 1 < size && source[i] != '\0'; ++i)
                field[i] = source[i];

        // Clears what a reused slot still holds from its previous event.
        for (; i < size; ++i)
            field[i] = '\0';
    }
}

void fillEvent (Ev& event, double time, long long id, const char* tag, const char* text, float x, float y) noexcept
{
    event.time = time;
    event.id = id;
    copyCut (event.tag, tag);
    event.x = x;
    event.y = y;
    copyCut (event.text, text);
}

} // namespace ardix::diag
