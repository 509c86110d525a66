// The planner's records and entries: the table tree a query plan is read
// through, the temporary keyed tables that DISTINCT, ORDER BY, GROUP BY, set
// functions and UNION pass their rows through, the access predicates derived
// from a query's conditions, and the key plans chosen from them once per
// execution.
//
// Table trees, temporary-table definitions and access predicates are made at
// compile time in the statement's heap; key plans at execution in the heap
// the caller passes (the run unit's). Nothing here throws.
#pragma once

#include "lib/base/heap.h"
#include "lib/base/list.h"
#include "lib/dbc/types.h"
#include "lib/sql/compiler/query/queryplan.h"

// ---- table trees ----

constexpr int DM_TABLE_BASE = 0;    // one base table
constexpr int DM_TABLE_JOINED = 1;  // a join list
constexpr int DM_TABLE_OUTER = 2;   // an outer-joined table

struct DMJOINEDTABLE_S {
    KSLIST tablelist;  // DMTABLE_S*, in reading order
    DBCLEN current;    // data offset of a cell: the entry being read
};

struct DMOUTERJOINEDTABLE_S {
    int type;             // join type of the group (DM_JOIN_LEFT ... DM_JOIN_INNER)
    DMBASETABLE_S* base;  // the group's one table
    DBCLEN rows;          // data offset of a cell: rows matched for the outer row
};

struct DMTABLE_S {
    int type;          // DM_TABLE_*
    int accesskey;     // key to read by, 0: none
    DBCLEN filter;     // code position of the condition to apply, -1: none
    KSLIST conjuncts;  // DMCONJUNCT_S* a member of a join tests once its row is read; may be null
    union {
        DMBASETABLE_S base;  // DM_TABLE_BASE: a copy of the table's record
        DMJOINEDTABLE_S joined;
        DMOUTERJOINEDTABLE_S outer;
    } table;
};

// ---- access predicates ----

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
    union {
        DBCLEN code;  // type 1 and 3: the block that pushes the value (or the plan)
        KSLIST list;  // type 2: DBCLEN* code positions, one block per listed value
    } data;
};

// A search list is a KSLIST of alternatives (OR); each alternative a KSLIST
// of DMACCESSPREDICATE_S* that must all hold (AND).

// ---- key plans ----

struct DMKEYVALUECANDIDATES_S {
    KSLIST accesspredicatelist;            // DMACCESSPREDICATE_S*, in the order they are tried
    DMACCESSPREDICATE_S* accesspredicate;  // the one in use (row fetcher)
};

struct DMKEYPLAN_S {
    int ikey;                       // key number from 1
    int unique;                     // 1: the key is unique
    int non_value_percentage;       // leading key bytes no predicate covers, in percent
    int value_percentage;           // key bytes predicates cover, in percent
    DBCLEN length;                  // covered bytes
    long cardinality;               // smallest cardinality among the components reached
    KSLIST keyvaluecandidateslist;  // DMKEYVALUECANDIDATES_S*, one per key segment
    KSLIST predicatelist;           // DMACCESSPREDICATE_S* that start at a segment
    KSLIST filterlist;              // DMACCESSPREDICATE_S* whose dependencies are met
    DMKEYVALUECANDIDATES_S* currentkeyvaluecandidates;  // row fetcher
};

// A dependency: `first` must be read before `second` gets its key values.
struct DEPPAIR {
    DMBASETABLE_S* first;
    DMBASETABLE_S* second;
    int ikey;        // key of `second`
    int icondition;  // alternative of `second`'s search list, from 1
    int ipredicate;  // predicate in that alternative, from 1
};

// ---- entries ----

// Derives the access predicates of `Table` from `Condition` (an ON or the
// WHERE condition) and makes or narrows its search list; only for a table
// with at least one key.
DBCRETURN DMGetAccessPredicatesS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                                 DMQUERYPLAN_S* Plan, DMBASETABLE_S* Table,
                                 DMBOOLEXPR_S* Condition);

// Chooses the reading order of each join group and the key plans of every
// table of `Plan`, allocating from `Heap`; once per execution.
DBCRETURN DMCreateAccessPlanS(DBCHANDLE hMsgQueue, KSHEAP Heap, DMQUERYPLAN_S* Plan);

// Rows of the stages, for the executor: a DISTINCT or ORDER BY stage's
// dependent plan writes its whole row (hidden columns included) into the
// plan's temporary table, column i into temporary column i. A group stage's
// dependent plan delivers the plan's columns (those holding a set function
// left empty, expression -1), then one column per set function in the order
// of the plan's set-function list, carrying its argument (expression -1 for
// COUNT(*)); the group table holds the plan's columns, each set function's
// value column (its `column`) and, but for COUNT, an integer counter behind
// it. Temporary columns of non-integer numbers hold doubles (COMP-2).

// Registers the temporary-table stages, the result tables and the access
// predicates with query compilation (once per process; repeated calls do
// nothing).
void DMUsePlannerS();
