// SQLGetInfo and SQLGetFunctions.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

void GetInfo(DRVCONNDATA& connection, SQLUSMALLINT type, SQLPOINTER value,
             SQLSMALLINT buffer_length, SQLSMALLINT* string_length);

// Whether the driver supports the ODBC function `id`; the summary ids fill
// the array of SQL_API_ALL_FUNCTIONS or the bitmap of
// SQL_API_ODBC3_ALL_FUNCTIONS. Nothing is written without `supported`.
void GetFunctions(SQLUSMALLINT id, SQLUSMALLINT* supported);

}  // namespace ks::driver
