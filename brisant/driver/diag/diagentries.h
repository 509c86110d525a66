// SQLGetDiagRec and SQLGetDiagField: reading a handle's diagnostic area
// without changing it.
#pragma once

#include "lib/odbc/odbcapi.h"

namespace ks::driver {

SQLRETURN GetDiagRec(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT number, SQLCHAR* state,
                     SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT buffer_length,
                     SQLSMALLINT* text_length);

SQLRETURN GetDiagField(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT number,
                       SQLSMALLINT identifier, SQLPOINTER value, SQLSMALLINT buffer_length,
                       SQLSMALLINT* string_length);

}  // namespace ks::driver
