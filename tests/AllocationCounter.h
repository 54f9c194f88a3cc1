#pragma once

#include <cstddef>

namespace pn::test
{
// Counts heap allocations (operator new, and malloc and its kin outside sanitizer builds) and
// releases made on the current thread while armed. The counting functions replace the global ones
// for the whole test binary; unarmed threads pay one thread-local test per allocation.
class AllocationCounter
{
public:
    AllocationCounter() noexcept; // arms the counter for this thread, starting at 0
    ~AllocationCounter();         // disarms it

    std::size_t count() const noexcept; // allocations since arming or reset
    std::size_t frees() const noexcept; // releases of non-null pointers since then
    void reset() noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    bool wasArmed;
    std::size_t outerCount, outerFrees;
};
} // namespace pn::test
