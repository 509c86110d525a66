// An access predicate: a comparison that restricts a column of a table to a
// value known before the table is read, with the code that pushes the value
// and the code that re-checks the predicate it came from. Made at compile
// time in the statement's heap.
//
// A search list is a KSLIST of alternatives (OR); each alternative a KSLIST
// of DMACCESSPREDICATE_S* that must all hold (AND).
#pragma once

#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"

// Types of an access predicate.
constexpr int DM_PREDICATE_GAP = 0;       // a key gap the planner made
constexpr int DM_PREDICATE_VALUE = 1;     // one compared value
constexpr int DM_PREDICATE_LIST = 2;      // a list of values (IN list)
constexpr int DM_PREDICATE_SUBQUERY = 3;  // the rows of a subquery

// Relations of an access predicate (0: computed at run time).
constexpr int DM_REL_GENERIC = 0;
constexpr int DM_REL_EQ = 1;
constexpr int DM_REL_LT = 3;
constexpr int DM_REL_LE = 4;
constexpr int DM_REL_GT = 5;
constexpr int DM_REL_GE = 6;

struct DMACCESSPREDICATE_S {
    int type;                // DM_PREDICATE_*
    PDSCOLUMN_S column;      // the restricted column (or a derived one): its bytes in the record
    int relation;            // DM_REL_*
    DBCLEN genericrel;       // block that pushes the relation (relation 0 only), else -1
    DBCLEN predicate;        // block that re-checks the predicate on the current row, else -1
    KSLIST dependencies;     // DMBASETABLE_S* whose current rows the value needs
    DBCLEN current;          // data offset of a cell: the value in use (row fetcher)
    void* value_collection;  // the row fetcher's
    DBCLEN tested;           // an equality of `equalities`: block pushing the table's side, else -1
    int half;                // a bound splitting a range of a key that sorts negative
                             // values last: -1 of the negative half, 1 of the other, else 0
    // The WHERE predicate that holds on every record that passes this
    // predicate's test (equal to the value in use, or within its bound),
    // compared as the key's test of each record compares it; null where
    // that cannot be told (exactterm.cpp).
    const DMPREDICATE_S* exactterm;
    // The WHERE predicate column = value this stands for whole (a column of
    // the table's own, the value as it is), else null: a row whose column
    // equals the value passes it.
    const DMPREDICATE_S* source;
    // A field held as text, whose key orders its bytes with the padding:
    // an equal value is read for every form of it the comparison finds
    // equal to it (NULs before the padding, bytes that weigh nothing,
    // ligatures) and tested as the comparison tests it; a bound starts
    // below every field of its value and reads past the records that fail
    // it among those that meet it (keyforms.cpp).
    bool textforms;
    union {
        DBCLEN code;  // type 1 and 3: the block that pushes the value (or the plan)
        KSLIST list;  // type 2: DBCLEN* code positions, one block per listed value
    } data;
};
