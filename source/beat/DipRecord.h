#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace merok::prodfilter
{

/** The resonance dips handed from the resonance finder to the beat filter: a sequence lock.
    The sequence is odd while the writer is inside the record; a reader keeps a set only when the
    sequence is even and unchanged across its reads. Neither side ever waits.

    Threads: publish [one writer thread, the processor's timer]; takeNewer [one reader, the audio
    thread, wait-free]. */
class DipRecord
{
public:
    static constexpr int numDips = 4;

    struct Dips
    {
        std::array<float, numDips> frequencyHz {};   // 0 = no dip
        std::array<float, numDips> cutDb {};
    };

    /** Writes a whole new set. [writer thread] */
    void publish (const Dips& dips) noexcept
    {
        beginWrite();
        writeValues (dips);
        endWrite();
    }

    /** The set published last, if it is newer than the one stamped `lastTaken` and no write is
        under way; `lastTaken` then takes its stamp. -1 stamps no set. [reader thread] */
    bool takeNewer (std::int64_t& lastTaken, Dips& into) const noexcept
    {
        const auto seq = sequence.load (std::memory_order_acquire);
        if ((seq & 1) != 0 || seq == lastTaken)
            return false;

        Dips read;
        for (std::size_t i = 0; i < (std::size_t) numDips; ++i)
        {
            read.frequencyHz[i] = frequencyHz[i].load (std::memory_order_relaxed);
            read.cutDb[i] = cutDb[i].load (std::memory_order_relaxed);
        }

        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) != seq)
            return false;   // torn by the writer: the next call tries again

        lastTaken = seq;
        into = read;
        return true;
    }

protected:
    // The writer's three steps, apart only for tests that stop a writer half-way.
    void beginWrite() noexcept
    {
        sequence.fetch_add (1, std::memory_order_acq_rel);   // odd: inside
        std::atomic_thread_fence (std::memory_order_release);
    }

    void writeValues (const Dips& dips) noexcept
    {
        for (std::size_t i = 0; i < (std::size_t) numDips; ++i)
        {
            frequencyHz[i].store (dips.frequencyHz[i], std::memory_order_relaxed);
            cutDb[i].store (dips.cutDb[i], std::memory_order_relaxed);
        }
    }

    void endWrite() noexcept
    {
        sequence.fetch_add (1, std::memory_order_release);   // even: stable
    }

private:
    std::array<std::atomic<float>, numDips> frequencyHz {};
    std::array<std::atomic<float>, numDips> cutDb {};
    std::atomic<std::int64_t> sequence { 0 };
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free);
};

} // namespace merok::prodfilter
