/*
 * Exercises EventQueue with one thread, with bursts from several threads, and with a reader
 * draining while others push. Producers write events through fillFor, where each field follows
 * from the producer and the index, and Received checks on the way out that events are whole and in
 * each producer's order. The queue may refuse an event when full, so the tests count what push
 * accepted and compare that with what popAll delivered.
 */
#include "diag/EventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using ardix::diag::EventQueue;
using ardix::diag::Ev;

namespace
{
    // Every field of event i of producer p follows from (p, i): a torn event cannot match.
    void fillFor (Ev& event, int producer, int index)
    {
        event.id = producer;
        event.time = index * 0.5;
        event.x = (float) index;
        event.y = (float) -index;
        std::snprintf (event.tag, sizeof (event.tag), "P%d", producer);
        std::snprintf (event.text, sizeof (event.text), "producer %d event %d", producer, index);
    }

    // Rebuilds the event from its own id and x and compares the rest. Indices up to 99999 are
    // exact in a float, so the cast back to int loses nothing.
    bool isWhole (const Ev& event)
    {
        Ev expected;
        fillFor (expected, (int) event.id, (int) event.x);
        return event.time == expected.time && event.y == expected.y
            && std::string (event.tag) == expected.tag && std::string (event.text) == expected.text;
    }

    /** Checks what the reader got from each producer: whole events, in the order pushed. */
    struct Received
    {
        explicit Received (int producers) : next ((size_t) producers, 0) {}

        // A failed ASSERT leaves only this method, so the drain goes on; the count is then not
        // raised, and the later events of that producer fail as well.
        void take (const Ev& event)
        {
            ASSERT_TRUE (isWhole (event)) << "torn event from producer " << event.id;
            ASSERT_EQ ((int) event.x, next[(size_t) event.id]) << "producer " << event.id << " out of order";
            ++next[(size_t) event.id];
        }

        std::vector<int> next;
    };

    /** Starts the producers together, so that their pushes overlap. */
    template <typename Body>
    void runTogether (int threads, Body body)
    {
        // The threads spin on this flag until all have been created, since starting a thread can
        // take longer than a short burst of pushes. p is captured by value because the loop
        // variable changes; the rest is captured by reference, which holds because the threads are
        // joined before the function returns.
        std::atomic<bool> go { false };
        std::vector<std::thread> producers;

        for (int p = 0; p < threads; ++p)
            producers.emplace_back ([&, p] { while (! go.load()) {} body (p); });

        go = true;
        for (auto& t : producers)
            t.join();
    }
}

TEST (EventQueue, holdsAtMost4095AndDropsTheSurplusKeepingTheRestInOrder)
{
    auto queue = std::make_unique<EventQueue>();

    // Later laps run on slots already used, so a limit or an order that held only in a fresh queue
    // would show. Each lap offers 5000 events and 905 are refused.
    for (int lap = 0; lap < 3; ++lap)
    {
        int accepted = 0;
        for (int i = 0; i < 5000; ++i)
            if (queue->push ([i] (Ev& e) { fillFor (e, 0, i); }))
                ++accepted;

        EXPECT_EQ (accepted, 4095) << "lap " << lap;

        Received received (1);
        EXPECT_EQ (queue->popAll ([&] (const Ev& e) { received.take (e); }), 4095);
        EXPECT_EQ (received.next[0], 4095) << "the first 4095, in order";
        EXPECT_EQ (queue->popAll ([] (const Ev&) {}), 0);
    }
}

TEST (EventQueue, burstsFromSeveralThreadsAtOnceAreAllKeptWhileThereIsRoom)
{
    // 4 x 1000 = 4000 events stay below the limit of 4095, and each round empties the queue, so a
    // single refusal is an error.
    constexpr int producers = 4, perProducer = 1000;
    auto queue = std::make_unique<EventQueue>();

    for (int round = 0; round < 50; ++round)
    {
        std::atomic<int> refused { 0 };

        runTogether (producers, [&] (int p)
        {
            for (int i = 0; i < perProducer; ++i)
                if (! queue->push ([&] (Ev& e) { fillFor (e, p, i); }))
                    ++refused;
        });

        ASSERT_EQ (refused.load(), 0) << "round " << round;

        Received received (producers);
        ASSERT_EQ (queue->popAll ([&] (const Ev& e) { received.take (e); }), producers * perProducer);
        for (int p = 0; p < producers; ++p)
            ASSERT_EQ (received.next[(size_t) p], perProducer);
    }
}

TEST (EventQueue, aReaderDrainingWhileThreadsPushGetsEveryAcceptedEventWholeAndInOrder)
{
    constexpr int producers = 4, perProducer = 100000;
    auto queue = std::make_unique<EventQueue>();
    // Each producer touches only its own element, so no lock is needed; the main thread reads the
    // vector once the producers are joined.
    std::vector<int> accepted ((size_t) producers, 0);
    std::atomic<int> running { producers };

    Received received (producers);
    std::thread reader ([&]
    {
        while (running.load() > 0)
            queue->popAll ([&] (const Ev& e) { received.take (e); });
        // Events pushed after the loop's last popAll but before the count was seen at zero are
        // still waiting, so one more drain is needed.
        queue->popAll ([&] (const Ev& e) { received.take (e); });
    });

    runTogether (producers, [&] (int p)
    {
        // An accepted event keeps its producer's numbering; a dropped one leaves no gap to fill.
        for (int i = 0; i < perProducer; ++i)
        {
            const int index = accepted[(size_t) p];
            if (queue->push ([&] (Ev& e) { fillFor (e, p, index); }))
                ++accepted[(size_t) p];
        }
        --running;
    });

    // The reader's counts may be read only once its thread has ended.
    reader.join();
    EXPECT_EQ (received.next, accepted);
}
