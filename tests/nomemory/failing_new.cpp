/*
 * Replaces the program's global operator new and delete so that a test can make allocations fail
 * at a chosen point. The forms of new end in Allocate, which counts down while its thread is armed
 * and then throws, and the deletes hand the malloc memory to free. A thread has one set of
 * counters, so its FailingAllocations objects must not overlap.
 */
#include "tests/nomemory/failing_new.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool armed = false;
thread_local long spared_left = 0;
thread_local bool refused_one = false;

void* Allocate(std::size_t size) {
    if (armed) {
        if (spared_left == 0) {
            refused_one = true;
            throw std::bad_alloc();
        }
        --spared_left;
    }
    // A request for zero bytes must still give a non-null pointer, which malloc(0) does not
    // promise.
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace ks::test {

FailingAllocations::FailingAllocations(long spared) {
    spared_left = spared;
    refused_one = false;
    // Arming comes last, once the count and the flag are reset.
    armed = true;
}

FailingAllocations::~FailingAllocations() {
    armed = false;
}

bool FailingAllocations::refused() const {
    return refused_one;
}

}  // namespace ks::test

// The replacements, exported so that the C++ library's own allocations come
// here too.
KS_EXPORT void* operator new(std::size_t size) {
    return Allocate(size);
}
KS_EXPORT void* operator new[](std::size_t size) {
    return Allocate(size);
}
KS_EXPORT void operator delete(void* memory) noexcept {
    std::free(memory);
}
KS_EXPORT void operator delete[](void* memory) noexcept {
    std::free(memory);
}
KS_EXPORT void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
KS_EXPORT void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
KS_EXPORT void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving this noexcept function would end the program.
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
KS_EXPORT void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
KS_EXPORT void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
KS_EXPORT void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
