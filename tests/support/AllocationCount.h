#pragma once

namespace ardix::test
{

/** Counts the heap allocations this thread makes while the object lives (the analysis and log
    threads allocate freely). Linking AllocationCount.cpp replaces the global operator new. */
struct AllocationCount
{
    AllocationCount();
    ~AllocationCount();
    int count() const;
};

} // namespace ardix::test
