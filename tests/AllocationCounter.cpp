#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Plain thread-locals of trivial types: reading them never allocates.
thread_local bool armed = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t releases = 0;

void release (void* p) noexcept
{
    if (armed && p != nullptr)
        ++releases;
    std::free (p);
}

void* allocate (std::size_t size)
{
    if (armed)
        ++allocations;
    if (size == 0)
        size = 1;
    for (;;)
    {
        if (void* p = std::malloc (size))
            return p;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateAligned (std::size_t size, std::size_t alignment)
{
    if (armed)
        ++allocations;
    if (size == 0)
        size = 1;
    alignment = alignment < sizeof (void*) ? sizeof (void*) : alignment;
    for (;;)
    {
        void* p = nullptr;
        if (posix_memalign (&p, alignment, size) == 0)
            return p;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateNoThrow (std::size_t size) noexcept
{
    try { return allocate (size); }
    catch (...) { return nullptr; }
}

void* allocateAlignedNoThrow (std::size_t size, std::size_t alignment) noexcept
{
    try { return allocateAligned (size, alignment); }
    catch (...) { return nullptr; }
}
} // namespace

namespace pn::test
{
AllocationCounter::AllocationCounter() noexcept
    : wasArmed (armed), outerCount (allocations), outerFrees (releases)
{
    allocations = releases = 0;
    armed = true;
}

AllocationCounter::~AllocationCounter()
{
    armed = wasArmed;
    allocations += outerCount;
    releases += outerFrees;
}

std::size_t AllocationCounter::count() const noexcept { return allocations; }
std::size_t AllocationCounter::frees() const noexcept { return releases; }
void AllocationCounter::reset() noexcept { allocations = releases = 0; }
} // namespace pn::test

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, (std::size_t) a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow (size, (std::size_t) a); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
