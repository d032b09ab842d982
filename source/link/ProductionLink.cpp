/*
 * Exchanges chords, power and settings between plug-ins through one shared block, without taking
 * locks. Owner writes pass through own(), which claims the slot's entry and renews its heartbeat,
 * then file the value in a ring of timeline cells. Readers first require a controller with a
 * recent heartbeat, then search the cells before falling back on the current settings. Stamps and
 * a sequence count, checked before and after copying, reveal values that changed meanwhile.
 */
#include "ProductionLink.h"
#include "SharedBlock.h"
#include "WallClock.h"

#include <algorithm>
#include <cstring>

namespace merok::link::prod
{

namespace
{
    // Cell numbers start at 0, so -1 matches none of them, whereas a zeroed stamp would claim cell
    // 0.
    void clearStamps (Entry& entry) noexcept
    {
        for (auto& cell : entry.cells)
        {
            cell.powerStamp.store (-1, std::memory_order_relaxed);
            cell.chordStamp.store (-1, std::memory_order_relaxed);
            cell.settingsStamp.store (-1, std::memory_order_relaxed);
        }
    }

    // Leaves the 8-byte header alone. Zeroing the rest sets owner and controller to "none", but
    // the stamps need their own pass.
    void initialise (void* block)
    {
        std::memset (static_cast<char*> (block) + 8, 0, sizeof (Block) - 8);
        for (auto& entry : static_cast<Block*> (block)->entries)
            clearStamps (entry);
    }

    Entry* entryAt (int slot) noexcept
    {
        return link::entryAt (slot, productionBlock);
    }

    // The mask equals a modulo because the count is a power of two. Cells 8 and 8200 share index
    // 8, and only the stamp tells them apart.
    Cell& cellAt (Entry& entry, std::int64_t cell) noexcept
    {
        return entry.cells[cell & (cellCount - 1)];
    }

    /** Stamp -1, the value, then the stamp: a reader that finds the stamp equal to the cell
        before and after reading has the value that belongs to it. */
    template <typename Field, typename Value>
    void fileCell (std::atomic<std::int64_t>& stamp, Field& field, Value value, std::int64_t cell) noexcept
    {
        stamp.store (-1, std::memory_order_relaxed);
        // Keeps the new value from becoming visible ahead of the -1 stamp.
        std::atomic_thread_fence (std::memory_order_release);
        field.store (value, std::memory_order_relaxed);
        stamp.store (cell, std::memory_order_release);
    }

    std::optional<Settings> readCellSettings (const Cell& record, std::int64_t cell) noexcept
    {
        if (record.settingsStamp.load (std::memory_order_acquire) != cell)
            return std::nullopt;

        Settings copy;
        std::memcpy (&copy, &record.settings, sizeof (copy));
        // Keeps the copy from drifting past the second look at the stamp.
        std::atomic_thread_fence (std::memory_order_acquire);

        if (record.settingsStamp.load (std::memory_order_relaxed) != cell)
            return std::nullopt;   // rewritten while we copied
        return copy;
    }

    // A copy counts only if the sequence is even and unchanged around it: 6 before and 8 after is
    // discarded. Odd readings use up attempts too, so a stalled controller cannot hold the reader
    // here.
    std::optional<Settings> readCurrentSettings (const Entry& entry) noexcept
    {
        for (int attempt = 0; attempt < currentSettingsAttempts; ++attempt)
        {
            const auto seq = entry.settingsSeq.load (std::memory_order_acquire);
            if ((seq & 1) != 0)
                continue;

            Settings copy;
            std::memcpy (&copy, &entry.current, sizeof (copy));
            std::atomic_thread_fence (std::memory_order_acquire);

            if (entry.settingsSeq.load (std::memory_order_relaxed) == seq)
                return copy;
        }
        return std::nullopt;
    }
}

Block* productionBlock() noexcept
{
    // Mapped on the first call; later calls return that same result for the life of the process.
    static auto* const block = static_cast<Block*> (mapSharedBlock ({ baseName, sizeof (Block), magic, version, initialise }));
    return block;
}

Entry* own (int slot, juce::int64 token) noexcept
{
    auto* entry = entryAt (slot);
    if (entry == nullptr)
        return nullptr;

    if (entry->owner.load() != token)
    {
        // A new owner: what the previous parties filed no longer belongs to this track.
        clearStamps (*entry);
        // With no controller, readSettings() returns nothing, so the settings left in the entry
        // are not applied to the new owner.
        entry->controller.store (0);
        // Stored after the clearing, so that a reader who sees the new token also sees the old
        // stamps gone.
        entry->owner.store (token);
    }

    entry->ownerHeartbeat.store (nowMs());
    return entry;
}

// Claiming early moves the clearing of 8192 cells out of the first write; later calls with the
// same token only renew the heartbeat.
void takeOverAhead (int slot, juce::int64 token) noexcept
{
    if (auto* entry = own (slot, token))
        prefaultForWriting (entry, sizeof (*entry));
}

void writeChordCell (int slot, juce::int64 token, juce::int64 cell, int chord) noexcept
{
    // Returning before own() means that a negative cell neither claims the entry nor renews the
    // heartbeat.
    if (cell < 0)
        return;

    if (auto* entry = own (slot, token))
    {
        auto& record = cellAt (*entry, cell);
        fileCell (record.chordStamp, record.chord, chord, cell);
    }
}

void writePowerCell (int slot, juce::int64 token, juce::int64 cell, float power) noexcept
{
    if (cell < 0)
        return;

    if (auto* entry = own (slot, token))
    {
        // Power and chord carry separate stamps, so either can be filed for a cell without
        // validating the other.
        auto& record = cellAt (*entry, cell);
        fileCell (record.powerStamp, record.power, power, cell);
    }
}

std::optional<Settings> readSettings (int slot, juce::int64 cell) noexcept
{
    const auto* entry = entryAt (slot);
    if (entry == nullptr || entry->controller.load() == 0)
        return std::nullopt;

    // A heartbeat more than 1.5 s ahead of now is no proof of life either.
    const auto age = ageMs (nowMs(), entry->controllerHeartbeat.load());
    if (age > controllerTimeoutMs || age < -controllerTimeoutMs)
        return std::nullopt;

    // Newest first, 17 cells at most: cell 100 searches 100 down to 84, cell 5 stops at 0, and a
    // negative cell skips the search.
    for (std::int64_t c = cell; c >= std::max<std::int64_t> (0, cell - settingsLookBack); --c)
        if (auto settings = readCellSettings (entry->cells[c & (cellCount - 1)], c))
            return settings;

    return readCurrentSettings (*entry);
}

// Applies no timeout, so a stale controller still yields its age, which is negative if the
// heartbeat lies ahead of now.
std::optional<std::int64_t> controllerAge (int slot) noexcept
{
    const auto* entry = entryAt (slot);
    if (entry == nullptr || entry->controller.load() == 0)
        return std::nullopt;

    return ageMs (nowMs(), entry->controllerHeartbeat.load());
}

} // namespace merok::link::prod
