// The bridge module's RETURN-CODE: the result of the last routine any entry
// called, returned by every entry. Shared and unguarded: callers serialise.
#pragma once

#include "lib/base/platform/entryguard.h"

namespace ks::mfbridge {

inline int return_code = 0;

// Records `result` as RETURN-CODE and returns it.
inline int SetReturnCode(int result) {
    return_code = result;
    return result;
}

// The entry guard's reporter: what it caught makes `failure` the RETURN-CODE.
struct FailWith {
    int failure;
    void operator()(bool /*no_memory*/) const noexcept { return_code = failure; }
};

}  // namespace ks::mfbridge
