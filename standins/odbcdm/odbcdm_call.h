// A call served by the library of a handle: the stand-in's handle checked
// and its own diagnostic cleared, the library's entry given the library's
// handle.
#pragma once

#include "lib/base/platform/entryguard.h"
#include "standins/odbcdm/odbcdm_handles.h"

namespace ks::standin {

// `call(own)` for the live handle of `type` that `handle` is, its own
// diagnostic cleared; SQL_INVALID_HANDLE for anything else.
template <typename Call>
SQLRETURN OnHandle(SQLSMALLINT type, SQLHANDLE handle, Call call) {
    return ks::GuardEntry(SQL_ERROR, [&]() -> SQLRETURN {
        StandinHandle* own = BeginCall(handle, type);
        return own == nullptr ? SQLRETURN{SQL_INVALID_HANDLE} : call(*own);
    });
}

// The same for a handle a library serves: 08003 for a connection that
// never connected.
template <typename Call>
SQLRETURN Served(SQLSMALLINT type, SQLHANDLE handle, Call call) {
    return OnHandle(type, handle, [&](StandinHandle& own) -> SQLRETURN {
        if (own.inner == SQL_NULL_HANDLE) {
            return own.Fail("08003", "Connection not open");
        }
        return call(own);
    });
}

// The library's `entry` with its handle first and `args` after it; IM001
// where the library lacks the entry.
template <typename Entry, typename... Args>
SQLRETURN Forward(SQLSMALLINT type, SQLHANDLE handle, Entry OdbcEntries::*entry, Args... args) {
    return Served(type, handle, [&](StandinHandle& own) -> SQLRETURN {
        const Entry function = own.library->entries().*entry;
        if (function == nullptr) {
            return own.Fail("IM001", "Driver does not support this function");
        }
        return function(own.inner, args...);
    });
}

}  // namespace ks::standin
