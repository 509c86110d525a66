// SQLAllocHandle, SQLFreeHandle and the environment attributes.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

SQLRETURN AllocHandle(SQLSMALLINT handle_type, SQLHANDLE input, SQLHANDLE* output);
SQLRETURN FreeHandle(SQLSMALLINT handle_type, SQLHANDLE handle);

// A null value pointer and an unknown attribute write nothing.
void GetEnvAttr(DRVENVDATA& environment, SQLINTEGER attribute, SQLPOINTER value);
// An unknown attribute is accepted and ignored.
void SetEnvAttr(DRVENVDATA& environment, SQLINTEGER attribute, SQLPOINTER value);

}  // namespace ks::driver
