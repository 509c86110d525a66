// The handles the driver has given out and not yet freed, each with its
// type. A handle the driver does not know, or one of another type, is
// answered as invalid rather than followed.
#pragma once

#include "lib/odbc/odbcapi.h"

namespace ks::driver {

void RegisterHandle(const void* record, SQLSMALLINT handle_type);
void UnregisterHandle(const void* record);
bool IsLiveHandle(const void* handle, SQLSMALLINT handle_type);

// The record behind `handle` when it is a live handle of the record's type.
template <typename Record>
Record* FindHandle(SQLHANDLE handle) {
    return handle != nullptr && IsLiveHandle(handle, Record::kHandleType)
               ? static_cast<Record*>(handle)
               : nullptr;
}

}  // namespace ks::driver
