// Ways the test file server misbehaves on demand, and which replies they hit.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace ks::peers {

enum class Fault {
    kNone,
    kCloseMidReply,   // sends half the reply, then closes the connection
    kOversizedCount,  // announces more elements or bytes than were asked for
    kSlowReply,       // waits kSlowReplyMs before replying
    kGarbage,         // every byte but the zeros becomes '#'
    kSilent,          // never replies, and keeps the connection open
    kTrickle,         // sends the reply a byte at a time, kTrickleGapMs apart
};

inline constexpr int kSlowReplyMs = 300;
// The pause between two bytes of a trickled reply; after kTrickleBytes of
// them the rest follows at once, so that a server ends soon after its
// client gave up.
inline constexpr int kTrickleGapMs = 600;
inline constexpr int kTrickleBytes = 8;
// Request code that matches every request of a service.
inline constexpr int kAnyRequest = -1;

// The fault, the service ("Base", "StdIO") and the request code it hits;
// changed by the test while the server runs.
class FaultPlan {
  public:
    void Set(Fault fault, std::string_view service, int code = kAnyRequest) {
        std::lock_guard lock(mutex_);
        fault_ = fault;
        service_ = service;
        code_ = code;
    }
    Fault For(std::string_view service, int code) const {
        std::lock_guard lock(mutex_);
        const bool hit = service == service_ && (code_ == kAnyRequest || code_ == code);
        return hit ? fault_ : Fault::kNone;
    }

  private:
    mutable std::mutex mutex_;
    Fault fault_ = Fault::kNone;
    std::string service_;
    int code_ = kAnyRequest;
};

// Parses the fault names of the server program: "close", "oversized", "slow",
// "garbage", "silent", "trickle"; anything else is kNone.
Fault FaultFromName(std::string_view name);

}  // namespace ks::peers
