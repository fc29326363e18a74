/*
 * Replaces the program's global operator new and delete with versions on top of malloc and free
 * that can count. Every replaced new passes through allocate or allocateAligned, which add to a
 * per-thread total while at least one AllocationCounter is open on that thread. A counter
 * remembers the total at its start and reports the difference.
 */
#include "AllocationCounter.hpp"

#include <cstdlib>
#include <new>

namespace {

// A depth and not a flag, so closing an inner scope does not stop an outer one. Constant
// initialization matters, since operator new may run before dynamic initialization.
thread_local int counting = 0;
// Never reset, because open counters subtract their own starting value from it.
thread_local size_t allocations = 0;

void* allocate(std::size_t size) {
    if (counting > 0) ++allocations;
    // malloc(0) may return null, which would look like a failure here.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (counting > 0) ++allocations;
    std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 128. A size of 0
    // stays 0 and is replaced by one full unit below.
    std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so failure becomes null.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
// free accepts memory from both malloc and aligned_alloc, so all forms of delete can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

AllocationCounter::AllocationCounter() : _before(allocations) { ++counting; }
AllocationCounter::~AllocationCounter() { --counting; }
// Must be called on the thread that opened the counter, as the total is per thread. Allocations in
// a nested scope count for the outer one too.
size_t AllocationCounter::count() const { return allocations - _before; }
