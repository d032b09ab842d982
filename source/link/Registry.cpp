#include "Registry.h"
#include "SharedBlock.h"
#include "WallClock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace merok::link
{

namespace
{
    void clearEntries (void* block)
    {
        std::memset (static_cast<char*> (block) + 8, 0, sizeof (RegistryBlock) - 8);
    }

    RegistryEntry* entryAt (int slot) noexcept
    {
        return link::entryAt (slot, registryBlock);
    }

    // Far beyond any session, yet far enough from the int64 limit that positions cannot overflow.
    constexpr std::int64_t maxPlausibleCell = std::int64_t (1) << 56;

    /** The position after the last cell written; a cell index that another process left as
        garbage starts the envelope again at 0. */
    std::int64_t positionAfter (std::int64_t lastCell) noexcept
    {
        return (lastCell >= -1 && lastCell < maxPlausibleCell) ? (lastCell + 1) * peakCellSamples : 0;
    }
}

RegistryBlock* registryBlock() noexcept
{
    static auto* const block = static_cast<RegistryBlock*> (mapSharedBlock ({ registryBaseName, sizeof (RegistryBlock),
                                                                              registryMagic, registryVersion, clearEntries }));
    return block;
}

int claimSlot (juce::int64 token)
{
    auto* block = registryBlock();
    if (block == nullptr || token == 0)
        return -1;

    const auto now = nowMs();

    for (int i = 0; i < entryCount; ++i)
    {
        auto& entry = block->entries[i];
        std::int64_t observed = entry.owner.load();

        if (observed == token)
            return i;

        if (observed != 0 && heartbeatIsLive (ageMs (now, entry.heartbeat.load())))
            continue;

        // Beat before taking the owner word: a claimer that sees our token must not see the
        // previous owner's stale heartbeat beside it, or it would take the entry as well.
        entry.heartbeat.store (now);
        if (! entry.owner.compare_exchange_strong (observed, token))
            continue;

        entry.heartbeat.store (now);
        entry.lastPeakCell.store (-1);
        entry.kind.store (0);
        entry.keyCode.store (-1);
        entry.keyConfidence.store (0.0f);
        entry.tuningCents.store (0.0f);
        std::memset (entry.name, 0, sizeof (entry.name));
        return i;
    }

    return -1;
}

std::array<char, nameBytes> nameField (const juce::String& name) noexcept
{
    std::array<char, nameBytes> field {};
    std::size_t used = 0;
    auto text = name.getCharPointer();

    for (int count = 0; count < maxNameCharacters && ! text.isEmpty(); ++count)
    {
        auto c = text.getAndAdvance();
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            c = ' ';        // a tab or a line break would break a sibling's menu line
        else if ((c >= 0xd800 && c < 0xe000) || c > 0x10ffff)
            c = 0xfffd;     // no character at all: its bytes are no UTF-8

        char bytes[4];
        const auto length = juce::CharPointer_UTF8::getBytesRequiredFor (c);
        juce::CharPointer_UTF8 (bytes).write (c);
        if (used + length > (std::size_t) maxNameBytes)
            break;          // never half a character
        std::memcpy (field.data() + used, bytes, length);
        used += length;
    }
    return field;
}

void setName (int slot, const juce::String& name, int kind)
{
    auto* entry = entryAt (slot);
    if (entry == nullptr)
        return;

    const auto field = nameField (name);
    std::memcpy (entry->name, field.data(), sizeof (entry->name));
    entry->kind.store (kind);
}

void prefaultEntry (int slot) noexcept
{
    if (auto* entry = entryAt (slot))
        prefaultForWriting (entry, sizeof (*entry));
}

int findByName (const juce::String& name, int excludeSlot)
{
    auto* block = registryBlock();
    if (block == nullptr || name.isEmpty())
        return -1;

    const auto* wanted = name.toRawUTF8();
    const auto now = nowMs();

    for (int i = 0; i < entryCount; ++i)
    {
        const auto& entry = block->entries[i];

        if (i != excludeSlot && entry.owner.load() != 0 && heartbeatIsLive (ageMs (now, entry.heartbeat.load()))
            && std::strncmp (entry.name, wanted, nameBytes) == 0)
            return i;
    }

    return -1;
}

void heartbeat (int slot) noexcept
{
    if (auto* entry = entryAt (slot))
        entry->heartbeat.store (nowMs());
}

void pushPeaks (int slot, juce::int64 start, const float* samples, int n) noexcept
{
    auto* entry = entryAt (slot);
    if (entry == nullptr || samples == nullptr || n <= 0)
        return;

    const std::int64_t lastCell = entry->lastPeakCell.load();
    // Stopped, or a position beyond any session (a host's garbage): go on after the last cell.
    if (start < 0 || start / peakCellSamples >= maxPlausibleCell)
        start = positionAfter (lastCell);

    for (int i = 0; i < n;)
    {
        const std::int64_t cell = (start + i) / peakCellSamples;
        const int end = (int) std::min<std::int64_t> (n, (cell + 1) * peakCellSamples - start);

        float peak = 0.0f;
        for (int j = i; j < end; ++j)
            peak = std::max (peak, std::abs (samples[j]));

        float& stored = entry->peaks[cell & (peakCellCount - 1)];
        if (i == 0 && cell == lastCell)
            peak = std::max (peak, stored);   // the previous block began this cell

        stored = peak;
        entry->lastPeakCell.store (cell);
        i = std::max (i + 1, end);
    }
}

void writeKey (int slot, float confidence, float tuningCents, int keyCode) noexcept
{
    if (auto* entry = entryAt (slot))
    {
        entry->keyConfidence.store (confidence);
        entry->tuningCents.store (tuningCents);
        entry->keyCode.store (keyCode);
    }
}

bool holdsSlot (int slot, juce::int64 token) noexcept
{
    const auto* entry = entryAt (slot);
    return entry != nullptr && entry->owner.load() == token;
}

void releaseSlot (int slot, juce::int64 token) noexcept
{
    if (auto* entry = entryAt (slot))
    {
        std::int64_t expected = token;
        entry->owner.compare_exchange_strong (expected, 0);
    }
}

} // namespace merok::link
