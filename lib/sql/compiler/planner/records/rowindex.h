// A table read again and again (an inner table of a join, a table of a
// correlated subquery) through an equality on a column that no key covers:
// the row fetcher reads it once per execution and finds the rows of each
// value in an index of its rows by that column. Made by the access planner
// in the run unit's heap.
#pragma once

#include "lib/sql/compiler/planner/records/accesspredicate.h"

struct DMROWINDEX_S {
    DMACCESSPREDICATE_S* predicate;  // column = value, the value known before the table is read
    const SQLCOLUMNREF_S* column;    // the plan's reference to that column
    void* rows;                      // the row fetcher's index, made at its first read
};
