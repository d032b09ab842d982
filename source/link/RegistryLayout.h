#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The link-name registry as every plug-in of the suite lays it out in shared memory: a wire
// format between separately built programs. Nothing here may move.

static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the suite's blocks are little-endian");

namespace merok::link
{

constexpr const char* registryBaseName = "ArdixLink_v2_";
constexpr std::uint32_t registryMagic = 0x41524458;
constexpr std::uint32_t registryVersion = 2;

constexpr int entryCount = 24;
constexpr int nameBytes = 64;
constexpr int maxNameBytes = 63;
constexpr int maxNameCharacters = 40;
constexpr int peakCellSamples = 32;
constexpr int peakCellCount = 16384;
constexpr std::int64_t staleAfterMs = 3000;

/** One instance's entry. Owner, heartbeat, lastPeakCell, kind and the key fields are single
    atomic words; the name and the peaks are plain bytes that readers take as approximate. */
struct RegistryEntry
{
    std::atomic<std::int64_t> heartbeat;      // wall-clock ms of the owner's last block
    std::atomic<std::int64_t> owner;          // token of the owning instance, 0 = free
    std::atomic<std::int64_t> lastPeakCell;   // -1 = none
    std::atomic<std::int32_t> kind;
    char name[nameBytes];                     // UTF-8, NUL-terminated
    float peaks[peakCellCount];               // cell c (32 samples) at index c mod 16384
    std::atomic<std::int32_t> keyCode;        // -1 none, 0..11 major, 12..23 minor
    std::atomic<float> keyConfidence;
    std::atomic<float> tuningCents;
};

struct RegistryBlock
{
    std::atomic<std::uint64_t> header;   // magic (bytes 0..3), version (bytes 4..7)
    RegistryEntry entries[entryCount];
};

static_assert (std::atomic<std::int64_t>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free
               && std::atomic<float>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free);
static_assert (sizeof (std::atomic<std::int64_t>) == 8 && sizeof (std::atomic<std::int32_t>) == 4
               && sizeof (std::atomic<float>) == 4 && sizeof (std::atomic<std::uint64_t>) == 8);

static_assert (offsetof (RegistryEntry, heartbeat) == 0);
static_assert (offsetof (RegistryEntry, owner) == 8);
static_assert (offsetof (RegistryEntry, lastPeakCell) == 16);
static_assert (offsetof (RegistryEntry, kind) == 24);
static_assert (offsetof (RegistryEntry, name) == 28);
static_assert (offsetof (RegistryEntry, peaks) == 92);
static_assert (offsetof (RegistryEntry, keyCode) == 65628);
static_assert (offsetof (RegistryEntry, keyConfidence) == 65632);
static_assert (offsetof (RegistryEntry, tuningCents) == 65636);
static_assert (sizeof (RegistryEntry) == 65640);

static_assert (offsetof (RegistryBlock, entries) == 8);
static_assert (sizeof (RegistryBlock) == 1575368);

} // namespace merok::link
