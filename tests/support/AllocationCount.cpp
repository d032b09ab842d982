#include "AllocationCount.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

// Every form of the global operator new and delete is replaced, so that whatever form the code
// or the standard library uses (nothrow in std::stable_sort, aligned, arrays), allocation and
// release go through the same pair of functions and are counted alike.
//
// Released memory is filled with 0xdd before it goes back to malloc: a read after release then
// sees those bytes instead of the old contents, and the test that made it fails.

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define ARDIX_THREAD_SANITIZER 1
 #endif
#endif

namespace
{
    thread_local bool counting = false;
    thread_local int allocations = 0;

   #if ! ARDIX_THREAD_SANITIZER
    void* allocate (std::size_t size, std::size_t alignment) noexcept
    {
        if (counting)
            ++allocations;
        if (size == 0)
            size = 1;
        if (alignment <= alignof (std::max_align_t))
            return std::malloc (size);
        void* p = nullptr;
        return ::posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
    }

    void* allocateOrThrow (std::size_t size, std::size_t alignment)
    {
        if (auto* p = allocate (size, alignment))
            return p;
        throw std::bad_alloc();
    }

    // Called through a volatile pointer: a plain memset just before free is a dead store the
    // compiler removes.
    void* (*volatile const fill) (void*, int, std::size_t) = std::memset;

    void release (void* p) noexcept
    {
        if (p == nullptr)
            return;
        fill (p, 0xdd, ::malloc_usable_size (p));
        std::free (p);
    }

    constexpr auto plain = alignof (std::max_align_t);
   #endif
}

namespace ardix::test
{
AllocationCount::AllocationCount() { allocations = 0; counting = true; }
AllocationCount::~AllocationCount() { counting = false; }
int AllocationCount::count() const { return allocations; }
} // namespace ardix::test

#if ARDIX_THREAD_SANITIZER
// ThreadSanitizer's runtime owns operator new and delete: under it, allocations are counted
// through its malloc hook instead (every malloc, operator new's included), and released memory
// is not filled.
#include <sanitizer/allocator_interface.h>

namespace
{
    void countAllocation (const volatile void*, std::size_t)
    {
        if (counting)
            ++allocations;
    }

    void ignoreRelease (const volatile void*) {}

    [[maybe_unused]] const int hooked = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreRelease);
}
#else
void* operator new (std::size_t size) { return allocateOrThrow (size, plain); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size, plain); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, (std::size_t) a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, plain); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, plain); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
#endif
