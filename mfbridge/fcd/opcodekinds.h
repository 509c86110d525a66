// The kinds of the handler's operation codes the bridge tells apart, each
// with any locking.
#pragma once

#include <cstdint>

#include "lib/mf/opcodes.h"

namespace ks::mfbridge {

inline bool IsOpenCode(std::uint16_t code) {
    using namespace ks::mf::op;
    // The range takes in whatever code lies between its two ends, so it depends on the numeric
    // order in opcodes.h; the reversed open is tested by itself.
    return (code >= kOpenInput && code <= kOpenOutputNoRewind) || code == kOpenInputReversed;
}

inline bool IsCloseCode(std::uint16_t code) {
    using namespace ks::mf::op;
    return code >= kClose && code <= kCloseNoRewind;
}

// Starts by every relation, GnuCOBOL's equal-to-any-length among them.
inline bool IsStartCode(std::uint16_t code) {
    using namespace ks::mf::op;
    // Only the equal and greater relations are covered by the range; the two less relations are
    // compared singly.
    return (code >= kStartEqualAnyLength && code <= kStartGreaterOrEqual) || code == kStartLess ||
           code == kStartLessOrEqual;
}

inline bool IsKeyedReadCode(std::uint16_t code) {
    using namespace ks::mf::op;
    // These codes are compared one by one, so a further locking variant counts as a keyed read
    // only once it is added here.
    return code == kReadKey || code == kReadKeyNoLock || code == kReadKeyWithLock ||
           code == kReadKeyKeptLock;
}

inline bool IsNextReadCode(std::uint16_t code) {
    using namespace ks::mf::op;
    // Previous reads are not included; a caller that wants both directions must also ask
    // IsPreviousReadCode.
    return code == kReadNext || code == kReadNextNoLock || code == kReadNextWithLock ||
           code == kReadNextKeptLock;
}

inline bool IsPreviousReadCode(std::uint16_t code) {
    using namespace ks::mf::op;
    return code == kReadPrevious || code == kReadPreviousNoLock || code == kReadPreviousWithLock ||
           code == kReadPreviousKeptLock;
}

}  // namespace ks::mfbridge
