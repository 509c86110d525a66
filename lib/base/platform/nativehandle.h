// A handle of the system (a descriptor, a HANDLE, a SOCKET) kept in a
// std::intptr_t, as the portable records of lib/base hold them, and back.
#pragma once

#include <cstdint>
#include <type_traits>

namespace ks::os {

template <typename Native>
Native ToNative(std::intptr_t handle) {
    if constexpr (std::is_pointer_v<Native>) {
        return reinterpret_cast<Native>(handle);
    } else {
        return static_cast<Native>(handle);
    }
}

template <typename Native>
std::intptr_t FromNative(Native native) {
    if constexpr (std::is_pointer_v<Native>) {
        return reinterpret_cast<std::intptr_t>(native);
    } else {
        return static_cast<std::intptr_t>(native);
    }
}

}  // namespace ks::os
