/*
 * Checks that AllocationCount sees one allocation for each form of operator new: single or array,
 * throwing or nothrow, with normal or extended alignment. Small templates allocate and release one
 * object or array, and a table runs them for int and for an over-aligned type inside a counting
 * scope of their own.
 */
#include "AllocationCount.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace
{
    // An alignment of 64 is above what plain operator new usually promises, so the compiler calls
    // the overloads that take an alignment.
    struct alignas (64) Wide
    {
        char bytes[64];
    };

    void* volatile escaped = nullptr;   // keeps the compiler from eliding a new with its delete

    template <typename T>
    void one()
    {
        auto* p = new T();
        escaped = p;
        delete p;
    }

    template <typename T>
    void array()
    {
        // Three elements are still one allocation.
        auto* p = new T[3]();
        escaped = p;
        delete[] p;
    }

    template <typename T>
    void oneNothrow()
    {
        auto* p = new (std::nothrow) T();
        escaped = p;
        // Memory from a nothrow new is released by the ordinary delete.
        delete p;
    }

    template <typename T>
    void arrayNothrow()
    {
        auto* p = new (std::nothrow) T[3]();
        escaped = p;
        delete[] p;
    }
}

TEST (AllocationCount, countsEveryFormOfNewOnceAndNothingAfterItsScope)
{
    struct Case { const char* form; std::function<void()> allocateAndRelease; };
    const Case cases[] {
        { "new", one<int> },                        { "new[]", array<int> },
        { "nothrow new", oneNothrow<int> },         { "nothrow new[]", arrayNothrow<int> },
        { "aligned new", one<Wide> },               { "aligned new[]", array<Wide> },
        { "aligned nothrow new", oneNothrow<Wide> }, { "aligned nothrow new[]", arrayNothrow<Wide> },
    };

    for (const auto& c : cases)
    {
        // -1 cannot be a real count, so a value that was not filled in would stand out.
        int counted = -1;
        {
            ardix::test::AllocationCount allocations;
            c.allocateAndRelease();
            // Read inside the scope and before the expectation, so that memory the test framework
            // may use is not counted.
            counted = allocations.count();
        }
        EXPECT_EQ (counted, 1) << c.form;

        ardix::test::AllocationCount later;
        EXPECT_EQ (later.count(), 0) << c.form << ": a new scope starts from 0";
    }
}
