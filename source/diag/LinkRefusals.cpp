/*
 * Asks each of the two suite links why its block was refused and logs one event per refusal, at
 * most once per process.
 */
#include "LinkRefusals.h"

#include "link/ProductionLayout.h"
#include "link/SharedBlock.h"

#include <atomic>
#include <cstdio>

namespace ardix::diag
{

namespace
{
    /** 0666 as the number 666, as people read a mode. */
    int octalDigits (unsigned mode)
    {
        int digits = 0;
        // Each octal digit moves to its decimal place: 0640 gives 0 * 1000 + 6 * 100 + 4 * 10 + 0
        // = 640.
        for (int shift = 9, scale = 1000; shift >= 0; shift -= 3, scale /= 10)
            digits += (int) ((mode >> shift) & 7u) * scale;
        return digits;
    }
}

void reportRefusedLinksOnce (Log& log, long long id)
{
    // The first call uses up the flag even if it finds no refusal, so calling before the blocks
    // are mapped would silence the report for good.
    static std::atomic<bool> reported { false };
    if (reported.exchange (true))
        return;

    for (const char* baseName : { merok::link::registryBaseName, merok::link::prod::baseName })
    {
        const auto refused = merok::link::refusalOf (baseName);
        if (refused.why == merok::link::Refusal::none)
            continue;

        char text[48];
        std::snprintf (text, sizeof (text), "%s: %s", baseName, merok::link::describeRefusal (refused.why));
        log.push (id, "LINK_REFUSED", text, (float) refused.ownerUid, (float) octalDigits (refused.mode));
    }
}

} // namespace ardix::diag
