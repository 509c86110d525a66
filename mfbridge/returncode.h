// The bridge module's RETURN-CODE: the result of the last routine any entry
// called, returned by every entry. Shared and unguarded: callers serialise.
#pragma once

namespace ks::mfbridge {

inline int return_code = 0;

// Records `result` as RETURN-CODE and returns it.
inline int SetReturnCode(int result) {
    return_code = result;
    return result;
}

}  // namespace ks::mfbridge
