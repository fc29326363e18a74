#pragma once

#include <cstddef>

// Counts the allocations made on the calling thread while a scope is open.
// The program's operator new is replaced for this (AllocationCounter.cpp).
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    size_t count() const;

private:
    size_t _before;
};
