// Types shared by every module of the library and by its callers.
#pragma once

#include <cstdint>

// Result code of the library, with the values of the ODBC return codes.
using DBCRETURN = std::int16_t;

constexpr DBCRETURN DBC_SUCCESS = 0;
constexpr DBCRETURN DBC_SUCCESS_WITH_INFO = 1;
constexpr DBCRETURN DBC_STILL_EXECUTING = 2;
constexpr DBCRETURN DBC_NEED_DATA = 99;
constexpr DBCRETURN DBC_NO_DATA = 100;
constexpr DBCRETURN DBC_ERROR = -1;
constexpr DBCRETURN DBC_INVALID_HANDLE = -2;

// Opaque handle of the library (message queues, iterators, code tables).
using DBCHANDLE = void*;

// Signed 32-bit length; DBC_NTS marks a NUL-terminated text.
using DBCLEN = std::int32_t;
constexpr DBCLEN DBC_NTS = -3;

// Boolean as an int. In LIKE results and boolean values -1 is TRUE, 0 FALSE
// and 100 UNKNOWN; elsewhere any nonzero value is true.
using DBCBOOL = int;

using KSTCHAR_T = char;
using KSCHAR_T = char;
using KSBYTE_T = unsigned char;
