// The receive time-out of a client connection ("ReceiveTimeout", seconds;
// 0: no limit) bounds a whole reply, from the first wait for it to its last
// byte, not the pause between two pieces: a server that trickles bytes
// holds the caller no longer than one that stays silent.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

namespace ks::comm {

inline constexpr char kReceiveTimeoutText[] = "Timeout reached while waiting for data";

class ReplyDeadline {
  public:
    using Clock = std::chrono::steady_clock;

    // A request went out: what comes next answers it.
    void Restart() { end_.reset(); }

    // How long the next wait for the reply may take under a limit of
    // `seconds`: none without a limit, zero once the time ran out. The
    // first call after Restart starts the clock.
    std::optional<std::chrono::milliseconds> Left(std::int32_t seconds) {
        if (seconds <= 0) {
            return std::nullopt;
        }
        const Clock::time_point now = Clock::now();
        if (!end_) {
            end_ = now + std::chrono::seconds(seconds);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end_ - now);
        return std::max(left, std::chrono::milliseconds::zero());
    }

  private:
    std::optional<Clock::time_point> end_;
};

}  // namespace ks::comm
