#include "Controller.h"

#include "link/WallClock.h"

#include <cstring>

namespace ardix::linktool
{

using namespace merok::link::prod;

Controller::Controller (Entry& e, long long t, std::vector<CellSettings> c, const Settings* settings)
    : entry (e), token (t), cells (std::move (c)), hasCurrent (settings != nullptr)
{
    if (settings != nullptr)
        current = *settings;
    attach();
}

void Controller::attach()
{
    entry.controller.store (token);
    entry.controllerHeartbeat.store (merok::link::nowMs());

    if (hasCurrent)
    {
        // Odd while rewriting, even again after: a reader retries or gives up on a torn copy.
        auto seq = entry.settingsSeq.load();
        seq += (seq & 1);   // a counter left odd by a dead writer would read even mid-write
        entry.settingsSeq.store (seq + 1);
        std::atomic_thread_fence (std::memory_order_release);
        std::memcpy (&entry.current, &current, sizeof (current));
        entry.settingsSeq.store (seq + 2, std::memory_order_release);
    }

    for (const auto& range : cells)
    {
        // Counted from the first cell: a range ending at the largest cell number must not step past it.
        for (std::int64_t k = 0; k <= range.last - range.first; ++k)
        {
            const auto c = range.first + k;
            auto& cell = entry.cells[c & (cellCount - 1)];
            cell.settingsStamp.store (-1, std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_release);
            std::memcpy (&cell.settings, &range.settings, sizeof (Settings));
            cell.settingsStamp.store (c, std::memory_order_release);
        }
    }
}

bool Controller::beat()
{
    if (entry.controller.load() != token)
    {
        attach();
        return true;
    }

    entry.controllerHeartbeat.store (merok::link::nowMs());
    return false;
}

void Controller::detach()
{
    std::int64_t expected = token;
    entry.controller.compare_exchange_strong (expected, 0);
}

} // namespace ardix::linktool
