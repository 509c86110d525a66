// A table read again and again (an inner table of a join) through an
// equality on a column or an expression of its own that no key covers:
// the row fetcher reads it once per execution and finds the rows of each
// value in an index of its rows by that value. An inner table of a join
// without such an equality is read once into the index all the same,
// every row handed out for every outer row. A table that key plans read
// one record per outer row may have one as well (`keyed`): the fetcher
// then reads by key until those reads outweigh one reading of the table,
// and through the index from then on. Made by the access planner in
// the statement's heap; the index itself lies in the run unit's heap.
#pragma once

#include <cstdint>

#include "lib/sql/planner/accesspredicate.h"

struct DMROWINDEX_S {
    // column = value or expression = value, the value known before the
    // table is read; null: no lookup, every row is handed out
    DMACCESSPREDICATE_S* predicate;
    const SQLCOLUMNREF_S* column;  // the plan's reference to that column, or null
    DBCLEN tested;                 // without a column: the block pushing the expression's value
    // DMCONJUNCT_S* of WHERE that read this table alone: a row that fails
    // one is left out of the index (the fetcher tests them again on the
    // rows handed out); may be null
    KSLIST filters;
    int keyed;          // 1: the table's key plans serve it until the index pays
    void* rows;         // the row fetcher's index, made at its first read of a run
    std::uint64_t run;  // the run unit's run `rows` was made in
};
