// The ODBC interface of the platform (the Windows headers need windows.h
// first).
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
