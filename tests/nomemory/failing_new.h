// Allocation failure on demand: while a FailingAllocations object lives, the
// allocations of its thread through the global operator new succeed `spared`
// times, then every further one throws std::bad_alloc (nothrow forms give
// null). Other threads are never affected.
#pragma once

namespace ks::test {

class FailingAllocations {
  public:
    explicit FailingAllocations(long spared);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // True once an allocation was refused.
    bool refused() const;
};

}  // namespace ks::test
