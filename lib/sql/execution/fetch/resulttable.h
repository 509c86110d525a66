// The table of a query result: the descriptions of its columns and the
// values of the current row, both indexed from 1 (entry 0 unused). The
// values are shallow: character and binary data stay with the table they
// were read from or with the result file.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/compiler/resultcolumn.h"

struct SQL_RESULT_TABLE_S {
    int columns;
    SQLRESCOLDESC_S** columnarray;
    DBCVALUE* valuearray;  // columns + 1 values
};
using SQLRESULTTABLE_S = SQL_RESULT_TABLE_S;
