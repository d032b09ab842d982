#pragma once

#include "RegistryLayout.h"

#include <juce_core/juce_core.h>

#include <array>

/** The link-name registry: each running plug-in of the suite owns at most one of its 24 entries
    and publishes there its track's name, a heartbeat, a peak envelope along the host timeline
    and, for this plug-in, the key. Sibling plug-ins list the live entries.

    Every operation works on the process-wide mapping, made on first use; when the block cannot be
    mapped, claimSlot and findByName return -1 and the rest does nothing. An entry index outside
    0..23 makes every operation do nothing.

    Threads: claimSlot, setName, findByName [message or host thread: they may allocate, and the
    first call maps the block]; heartbeat, pushPeaks, writeKey, holdsSlot [audio thread, wait-free:
    a few stores and a wall-clock read]; releaseSlot [any thread]. */
namespace merok::link
{

/** Whether an entry whose heartbeat is `age` ms old is live: younger than 3 s, and not more
    than 3 s ahead of now either, or a heartbeat that a wrong clock or another process put in the
    future would keep the entry live for ever. [any thread] */
constexpr bool heartbeatIsLive (std::int64_t age) noexcept
{
    return age < staleAfterMs && age >= -staleAfterMs;
}

/** Takes the first entry that is free or whose heartbeat is 3 s old, and resets its fields;
    returns the entry already owned by `token` if there is one. -1 when all 24 are live. */
int claimSlot (juce::int64 token);

/** The 64 name bytes as the registry holds `name`: its first 40 characters in UTF-8, cut
    after the last whole character within 63 bytes, zero-padded. Sibling plug-ins show names in
    their menus: control characters become spaces, and lone surrogates or code points past
    U+10FFFF (which have no UTF-8 form) become U+FFFD. */
std::array<char, nameBytes> nameField (const juce::String& name) noexcept;

/** Writes nameField (name), then `kind`. */
void setName (int slot, const juce::String& name, int kind);

/** The lowest live entry other than `excludeSlot` whose name is `name`, or -1. */
int findByName (const juce::String& name, int excludeSlot);

/** Maps the entry's pages writable now, so that filing the envelope never waits for a page
    fault. [message thread] */
void prefaultEntry (int slot) noexcept;

/** Proves the owner alive for 3 more seconds. */
void heartbeat (int slot) noexcept;

/** Files the peak of each 32-sample cell of the block at timeline position `start`; a negative
    start continues after the last cell written (the host is stopped or gives no position). */
void pushPeaks (int slot, juce::int64 start, const float* samples, int n) noexcept;

/** Publishes the key: confidence, tuning, then key code, each a single store. */
void writeKey (int slot, float confidence, float tuningCents, int keyCode) noexcept;

/** Whether `token` still owns the entry: another instance takes it over once this one has
    stopped beating for 3 s. */
bool holdsSlot (int slot, juce::int64 token) noexcept;

/** Frees the entry if `token` still owns it; leaves it alone otherwise. */
void releaseSlot (int slot, juce::int64 token) noexcept;

/** The process-wide mapping (made on first use), or nullptr when there is none. */
RegistryBlock* registryBlock() noexcept;

} // namespace merok::link
