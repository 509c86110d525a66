// Result columns of a query: their SQL description as clients see it, with
// the compile-time descriptor and value length behind it, and the rules that
// fill the one from the other and merge the columns of a UNION.
#pragma once

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/descriptor.h"
#include "lib/sql/machine/columndesc.h"

struct SQLCOLUMNREF_S;

// Sources of a result column.
constexpr int DM_SOURCE_EXPRESSION = 0;
constexpr int DM_SOURCE_GROUP_BY = 1;
constexpr int DM_SOURCE_SET_FUNCTION = 2;

struct SQLRESULTCOLUMN_S {
    SQLRESCOLDESC_S desc;
    int source;                 // DM_SOURCE_*
    DBCLEN offset;              // of the value in the result row, after its indicator byte
    SQLCOLUMNREF_S* reference;  // plain columns only
    DBCLEN expression;          // code position of the block that pushes the value
    DSCOLUMN_S* column;         // plain columns only
};

struct RESULTCOLUMN {
    SQLRESULTCOLUMN_S base;
    DESCRIPTOR descriptor;
    DBCLEN valuelength;
};

// Fills the column's SQL description (scale 0), descriptor and value length
// from `Descriptor`; for a code without an SQL type only the descriptor and
// value length.
void SetResultColumnType(RESULTCOLUMN* Column, const DESCRIPTOR* Descriptor);
// The descriptor of the column's SQL description (scale kept for NUMERIC
// and DECIMAL only).
DESCRIPTOR GetResultColumnType(const RESULTCOLUMN* Column);
// Merges the next UNION member's column `Y` into the accumulated `X`.
void GetUnionColumn(RESULTCOLUMN* X, const RESULTCOLUMN* Y);
