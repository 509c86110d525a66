// Type descriptions of dynamic parameters and result columns, as the engine
// hands them to its callers: the parameter table of a statement and the
// description of each result column of a query.
#pragma once

#include "lib/dbc/messages/types.h"

// SQL type of a parameter or column: `sqltype` is the ODBC SQL type code,
// `length` the octet length, `precision` the digits or characters, `scale`
// the digits after the decimal point, `nullable` 1 when the value may be NULL
// (0 no, 2 unknown).
struct SQL_TYPE_DESC {
    int sqltype;
    DBCLEN length;
    DBCLEN precision;
    int scale;
    int nullable;
};

// One result column of a query. The texts are NUL-terminated and belong to
// whoever describes the column; null where a part is not known.
struct SQLRESCOLDESC_S {
    const KSTCHAR_T* catalog;
    const KSTCHAR_T* schema;
    const KSTCHAR_T* table;
    const KSTCHAR_T* name;
    const KSTCHAR_T* label;
    SQL_TYPE_DESC type;
};
