#pragma once

#include <cstddef>

namespace quillmarsh::testing
{
// Counts heap allocations made by the calling thread while an instance is alive.
// The program that links AllocationCounter.cpp replaces the C allocator.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    std::size_t count() const;
};
} // namespace quillmarsh::testing
