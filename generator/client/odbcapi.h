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
