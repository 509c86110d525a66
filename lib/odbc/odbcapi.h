// The platform's ODBC headers (the Windows headers need windows.h first),
// ANSI entry points only: the Windows build must call the plain names
// (SQLDriverConnect, not SQLDriverConnectA/W).
#pragma once

#ifdef _WIN32
#ifdef UNICODE
#error "Kestrum calls the ANSI ODBC entry points; build without UNICODE"
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace ks::odbc {

// A negative result, or no data where a row or value was needed.
inline bool Failed(SQLRETURN rc) {
    return rc < 0 || rc == SQL_NO_DATA;
}

// Text for the ODBC calls, which take it without const.
inline SQLCHAR* SqlText(const char* text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text));
}

}  // namespace ks::odbc
