// Servers that stall a reply (tests/peers): one never answers, the other
// trickles its reply a byte at a time with pauses shorter than the receive
// time-out. With "ReceiveTimeout" set, a call on either must fail within a
// generous bound instead of waiting for the whole reply or for ever.
#pragma once

#include <chrono>

#include "tests/peers/fault.h"

namespace ks::test {

inline constexpr int kStallTimeoutSeconds = 2;
// Far above the time-out, and short of forever.
inline constexpr std::chrono::seconds kStallBound{40};
inline constexpr ks::peers::Fault kStallFaults[] = {ks::peers::Fault::kSilent,
                                                    ks::peers::Fault::kTrickle};

inline const char* StallName(ks::peers::Fault fault) {
    return fault == ks::peers::Fault::kSilent ? "silent server" : "trickling server";
}

// The time since construction.
class Stopwatch {
  public:
    std::chrono::steady_clock::duration elapsed() const {
        return std::chrono::steady_clock::now() - start_;
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace ks::test
