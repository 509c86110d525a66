// Checks of the fuzz targets: a broken promise aborts, and an output buffer
// carries a guard behind the size the call is told, so that a write past
// it shows.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/dbc/messages/types.h"

namespace ks::fuzz {

inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Guarded {
  public:
    // `size` bytes holding `text` (which must fit), then the guard.
    explicit Guarded(std::size_t size, const char* text = "")
        : bytes_(size + kGuardSize, kGuard), size_(size) {
        std::memcpy(bytes_.data(), text, std::strlen(text) + 1);
    }
    char* data() { return bytes_.data(); }
    DBCLEN length() const { return static_cast<DBCLEN>(size_); }
    // The guard is whole; with `terminated`, a NUL lies inside the buffer.
    void Check(bool terminated = true) const {
        Require(!terminated || std::memchr(bytes_.data(), '\0', size_) != nullptr);
        for (std::size_t i = size_; i < bytes_.size(); ++i) {
            Require(bytes_[i] == kGuard);
        }
    }

  private:
    static constexpr char kGuard = 'Z';
    static constexpr std::size_t kGuardSize = 8;
    std::string bytes_;
    std::size_t size_;
};

}  // namespace ks::fuzz
