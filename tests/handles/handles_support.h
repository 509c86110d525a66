// Handle numbers as the registry hands them out.
#pragma once

#include <cstdint>

#include "lib/dbc/config/handles.h"

namespace ks::test {

inline std::intptr_t Number(DBCHANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

inline DBCHANDLE Handle(std::intptr_t number) {
    return reinterpret_cast<DBCHANDLE>(number);
}

}  // namespace ks::test
