// Parameter value conversion: what the application bound for one parameter
// (its C type and buffer) into the engine's value of the parameter's SQL
// type. The statement decides before this whether the parameter is NULL,
// has no data pointer, or waits for data at execution.
#pragma once

#include <string>

#include "lib/dbc/datatypes/value_types.h"
#include "lib/odbc/odbcapi.h"

namespace ks::driver::convert {

// The application's datum, read at the addresses of the parameter set
// being sent.
struct ParameterSource {
    SQLSMALLINT c_type = SQL_C_DEFAULT;  // concise C type of the APD
    SQLPOINTER data = nullptr;           // never null here
    SQLLEN length = SQL_NTS;             // octets at the length pointer; SQL_NTS without one
    SQLSMALLINT scale = 0;               // the APD's scale, for SQL_C_NUMERIC
};

// Fills `value` for a parameter of the IPD's concise `sql_type`. Character
// and binary bytes are copied into `bytes` and the value points at them: the
// caller keeps `bytes` in place until the value has been sent. Returns 0, 1
// with "01S07" (a fraction cut off an integer parameter), or -1 with
// "07006" (a pair that does not convert), "22003" (a number beyond the
// parameter's type), "22018" (text that does not read as the type, a
// character the code page lacks), "22008" (date or time fields out of range
// or dropped) or "HY090" (a negative length); the value is null after an
// error.
DBCRETURN ConvertParameterValue(DBCHANDLE queue, SQLSMALLINT sql_type,
                                const ParameterSource& source, DBCVALUE& value, std::string& bytes);

// Points a character or binary `value` at `bytes` (again, after the
// bytes have grown or moved); other values stay as they are.
void AttachParameterBytes(DBCVALUE& value, std::string& bytes);

}  // namespace ks::driver::convert
