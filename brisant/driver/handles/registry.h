// The handles the driver has given out and not yet freed, each with its
// type. A handle the driver does not know, or one of another type, is
// answered as invalid rather than followed.
#pragma once

#include "lib/odbc/odbcapi.h"

namespace ks::driver {

void RegisterHandle(const void* record, SQLSMALLINT handle_type);
void UnregisterHandle(const void* record);
bool IsLiveHandle(const void* handle, SQLSMALLINT handle_type);

// A record that calls may wait on (a statement) stays in memory while a call
// holds a pin on it. Freeing retires the handle: it is no longer found, and
// the release of the last pin says that the record may now be deleted.
// Retiring happens under a pin of the freeing call.
class HandleEntry;
// The pin taken, or null when `handle` is no live handle of the type.
HandleEntry* PinHandle(const void* handle, SQLSMALLINT handle_type);
// True when this was the last pin of a retired handle. Only the last pin
// of a retired handle takes the registry's lock.
bool UnpinHandle(HandleEntry* pin);
void RetireHandle(const void* handle);

// The record behind `handle` when it is a live handle of the record's type.
template <typename Record>
Record* FindHandle(SQLHANDLE handle) {
    return handle != nullptr && IsLiveHandle(handle, Record::kHandleType)
               ? static_cast<Record*>(handle)
               : nullptr;
}

}  // namespace ks::driver
