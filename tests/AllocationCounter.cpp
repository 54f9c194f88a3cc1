/*
 * Counts the heap allocations and releases a thread makes while an AllocationCounter lives on it.
 * The replaced operators new and delete go through a few shared helpers to malloc, posix_memalign
 * and free, which are replaced as well where PN_COUNT_C_HEAP is 1. The counts and the armed flag
 * are thread-local, so other threads' work does not show. Counters may be nested, each saving the
 * outer state and giving it back, so they must end in reverse order on the thread that made them.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The framework's heap blocks (MIDI buffers, arrays, audio buffers) call malloc and free directly,
// so outside sanitizer builds (whose runtimes own malloc) the C allocation functions are counted
// too, wrapped around glibc's own; operator new and delete then count through them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PN_COUNT_C_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PN_COUNT_C_HEAP 0
#endif
#endif
#if ! defined(PN_COUNT_C_HEAP) && defined(__GLIBC__)
#define PN_COUNT_C_HEAP 1
#elif ! defined(PN_COUNT_C_HEAP)
#define PN_COUNT_C_HEAP 0
#endif

namespace
{
// Plain thread-locals of trivial types: reading them never allocates.
thread_local bool armed = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t releases = 0;

// Keeps one new from counting twice. With PN_COUNT_C_HEAP at 1 the call from operator new (fromNew
// true) is skipped and the malloc beneath it adds the one; at 0 no C function is wrapped here, and
// the operator's own call adds it.
inline void countAllocation (bool fromNew) noexcept
{
    if (armed && fromNew != (PN_COUNT_C_HEAP != 0))
        ++allocations;
}

// The same choice as in countAllocation(). Null is left out because freeing it releases nothing.
inline void countRelease (void* p, bool fromDelete) noexcept
{
    if (armed && p != nullptr && fromDelete != (PN_COUNT_C_HEAP != 0))
        ++releases;
}

// Serves the aligned forms too, since memory from posix_memalign is given back with free.
void release (void* p) noexcept
{
    countRelease (p, true);
    std::free (p);
}

void* allocate (std::size_t size)
{
    countAllocation (true);
    // operator new has to return a non-null pointer even for 0 bytes, while malloc (0) may return
    // null, which the loop below would take for a lack of memory.
    if (size == 0)
        size = 1;
    for (;;)
    {
        if (void* p = std::malloc (size))
            return p;
        // A new handler may free some memory and return, and then the allocation is tried again.
        // The loop ends with a block, with bad_alloc when no handler is set, or with whatever the
        // handler throws.
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateAligned (std::size_t size, std::size_t alignment)
{
    countAllocation (true);
    if (size == 0)
        size = 1;
    // posix_memalign refuses alignments below the size of a pointer: where that is 8, a request
    // for 4 is raised to 8, which satisfies it as well.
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
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* allocateAlignedNoThrow (std::size_t size, std::size_t alignment) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

#if PN_COUNT_C_HEAP
// glibc's own entry points. The wrappers must call these, since calling malloc from malloc would
// never end.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        countAllocation (false);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        countAllocation (false);
        return __libc_calloc (count, size);
    }

    // Counted as one allocation and no release, also when the block is moved.
    void* realloc (void* p, std::size_t size)
    {
        countAllocation (false);
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        countRelease (p, false);
        __libc_free (p);
    }

    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        // With 8-byte pointers, 4 fails the first test, and 24 passes it but fails the second, as
        // 24 & 23 = 16. The error is returned, not put in errno, and *out stays untouched.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        countAllocation (false);
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return 12; // ENOMEM
        *out = p;
        return 0;
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countAllocation (false);
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        countAllocation (false);
        return __libc_memalign (alignment, size);
    }
}
#endif

namespace pn::test
{
// Starts from zero but remembers what an enclosing counter had so far.
AllocationCounter::AllocationCounter() noexcept
    : wasArmed (armed),
      outerCount (allocations),
      outerFrees (releases)
{
    allocations = releases = 0;
    armed = true;
}

AllocationCounter::~AllocationCounter()
{
    armed = wasArmed;
    // What was counted inside belongs to the enclosing counter too: with 3 before and 2 in here,
    // it goes on from 5.
    allocations += outerCount;
    releases += outerFrees;
}

std::size_t AllocationCounter::count() const noexcept
{
    return allocations;
}
std::size_t AllocationCounter::frees() const noexcept
{
    return releases;
}
void AllocationCounter::reset() noexcept
{
    allocations = releases = 0;
}
} // namespace pn::test

// Each form of new is replaced along with its delete, so no block comes from one allocator and
// goes back to another.
void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateNoThrow (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateNoThrow (size);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, (std::size_t) a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, (std::size_t) a);
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAlignedNoThrow (size, (std::size_t) a);
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAlignedNoThrow (size, (std::size_t) a);
}

// free needs neither size nor alignment, so all forms of delete end in the same release().
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (p);
}
