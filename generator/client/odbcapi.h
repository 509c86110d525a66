// The platform's ODBC headers, ANSI entry points only: the Windows build must
// call the plain names (SQLDriverConnect, not SQLDriverConnectA/W).
#pragma once

#ifdef _WIN32
#ifdef UNICODE
#error "the database client calls the ANSI ODBC entry points; build without UNICODE"
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace ks::client {

// A negative result, or no data where a row or value was needed.
inline bool Failed(SQLRETURN rc) {
    return rc < 0 || rc == SQL_NO_DATA;
}

// Text for the ODBC calls, which take it without const.
inline SQLCHAR* SqlText(const char* text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text));
}

}  // namespace ks::client
