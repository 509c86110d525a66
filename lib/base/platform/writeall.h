// Writing every byte of a buffer through a call that may write fewer, and
// the share of a large buffer one call of the system takes.
#pragma once

#include <cstddef>

namespace ks::os {

// The most one read or write of the system is handed at once (its counts
// are 32-bit).
inline constexpr std::size_t kLargestTransfer = 0x40000000;

inline std::size_t TransferPiece(std::size_t count) {
    return count > kLargestTransfer ? kLargestTransfer : count;
}

// Calls `write_some(next, count)` until every byte is written; it answers
// how many bytes it took, or a negative number on failure, which ends the
// writing with false.
template <typename WriteSome>
bool WriteEveryByte(const void* data, std::size_t count, WriteSome write_some) {
    const char* next = static_cast<const char*>(data);
    while (count > 0) {
        const auto written = write_some(next, count);
        if (written < 0) {
            return false;
        }
        next += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace ks::os
