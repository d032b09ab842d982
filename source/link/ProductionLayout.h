#pragma once

#include "RegistryLayout.h"

#include <type_traits>

// The production link as every plug-in of the suite lays it out in shared memory: a wire format
// between separately built programs. Nothing here may move.

namespace merok::link::prod
{

constexpr const char* baseName = "ArdixProd_v4_";
constexpr std::uint32_t magic = 0x41525050;
constexpr std::uint32_t version = 4;

constexpr int cellSamples = 512;
constexpr int cellCount = 8192;
constexpr int settingsLookBack = 16;               // cells before the chunk's cell that may still apply
constexpr std::int64_t controllerTimeoutMs = 1500;
constexpr int currentSettingsAttempts = 4;

/** What a controller asks of the owner's beat module, as it wrote it: nothing is checked here. */
struct Settings
{
    float highPassHz;
    float lowPassHz;
    float presence;
    float duckDepthDb;
    float duckPeriod;
    float duckShape;
    float duckStereoOffset;
    std::int32_t active;
    float dipsAmount;
    float bellHz;
    float bellDb;
    std::int32_t reserved;
};

/** One 512-sample cell of the host timeline. Each stamp says which cell its fields belong to
    (-1 while invalid or being written). */
struct Cell
{
    std::atomic<std::int64_t> powerStamp;      // owner
    std::atomic<std::int64_t> chordStamp;      // owner
    std::atomic<std::int64_t> settingsStamp;   // controller
    std::atomic<float> power;                  // owner: mean summed square of the K-weighted channels
    std::atomic<std::int32_t> chord;           // owner: chord code
    Settings settings;                         // controller
};

struct Entry
{
    std::atomic<std::int64_t> owner;                 // token of the owning instance, 0 = none
    std::atomic<std::int64_t> ownerHeartbeat;
    std::atomic<std::int64_t> controller;            // token of the controlling plug-in, 0 = none
    std::atomic<std::int64_t> controllerHeartbeat;
    std::atomic<std::int64_t> settingsSeq;           // odd while the controller rewrites `current`
    Settings current;
    Cell cells[cellCount];                           // cell c at index c mod 8192
};

struct Block
{
    std::atomic<std::uint64_t> header;   // magic (bytes 0..3), version (bytes 4..7)
    Entry entries[entryCount];
};

static_assert (std::is_trivially_copyable_v<Settings>);
static_assert (offsetof (Settings, highPassHz) == 0);
static_assert (offsetof (Settings, lowPassHz) == 4);
static_assert (offsetof (Settings, presence) == 8);
static_assert (offsetof (Settings, duckDepthDb) == 12);
static_assert (offsetof (Settings, duckPeriod) == 16);
static_assert (offsetof (Settings, duckShape) == 20);
static_assert (offsetof (Settings, duckStereoOffset) == 24);
static_assert (offsetof (Settings, active) == 28);
static_assert (offsetof (Settings, dipsAmount) == 32);
static_assert (offsetof (Settings, bellHz) == 36);
static_assert (offsetof (Settings, bellDb) == 40);
static_assert (offsetof (Settings, reserved) == 44);
static_assert (sizeof (Settings) == 48);

static_assert (offsetof (Cell, powerStamp) == 0);
static_assert (offsetof (Cell, chordStamp) == 8);
static_assert (offsetof (Cell, settingsStamp) == 16);
static_assert (offsetof (Cell, power) == 24);
static_assert (offsetof (Cell, chord) == 28);
static_assert (offsetof (Cell, settings) == 32);
static_assert (sizeof (Cell) == 80);

static_assert (offsetof (Entry, owner) == 0);
static_assert (offsetof (Entry, ownerHeartbeat) == 8);
static_assert (offsetof (Entry, controller) == 16);
static_assert (offsetof (Entry, controllerHeartbeat) == 24);
static_assert (offsetof (Entry, settingsSeq) == 32);
static_assert (offsetof (Entry, current) == 40);
static_assert (offsetof (Entry, cells) == 88);
static_assert (sizeof (Entry) == 655448);

static_assert (offsetof (Block, entries) == 8);
static_assert (sizeof (Block) == 15730760);

} // namespace merok::link::prod
