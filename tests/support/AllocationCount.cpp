#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    thread_local int allocations = 0;
}

namespace ardix::test
{
AllocationCount::AllocationCount() { allocations = 0; counting = true; }
AllocationCount::~AllocationCount() { counting = false; }
int AllocationCount::count() const { return allocations; }
} // namespace ardix::test

void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
