#pragma once

namespace ardix::test
{

/** Counts the heap allocations this thread makes while the object lives (the analysis and log
    threads allocate freely). Linking AllocationCount.cpp replaces every form of the global
    operator new and delete, and fills released memory with 0xdd so a read after release shows
    (under ThreadSanitizer, whose runtime owns them, it counts through its malloc hook). */
struct AllocationCount
{
    AllocationCount();
    ~AllocationCount();
    int count() const;
};

} // namespace ardix::test
