#include "runtime/filehandler/connection/walindex.h"

#include <atomic>

namespace ks::fh {

std::optional<WalIndexView::Header> WalIndexView::Read() const {
    if (base_ == nullptr) {
        return std::nullopt;
    }
    Header first{};
    Header second{};
    for (std::size_t i = 0; i < kHeaderSize; ++i) {
        first[i] = base_[i];
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    for (std::size_t i = 0; i < kHeaderSize; ++i) {
        second[i] = base_[kHeaderSize + i];
    }
    if (first != second) {
        return std::nullopt;
    }
    return first;
}

}  // namespace ks::fh
