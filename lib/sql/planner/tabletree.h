// The table tree a query plan is read through: base tables, join lists in
// reading order and outer-joined tables. Made at compile time in the
// statement's heap, its join lists remade by the access planner.
#pragma once

#include <cstdint>

#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"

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
    // The members behind this one that a nested joined table adds to its
    // null-supplying side: its rows are theirs, completed, and the entry's
    // filter tests them once the last of them is read.
    int span;
    // The entry whose span holds this one (its table without a current row
    // means it gave its null row), or null.
    const DMBASETABLE_S* leader;
    // A RIGHT or FULL entry: the entries before it that form the side it
    // joins (0: none known), and the cell telling its first pass (the
    // joined rows) from its second (its own unmatched rows, that side
    // null).
    int preserved;
    DBCLEN unmatched;
    // A unit: the join list of its table and the nested joined table it
    // joins, whose complete rows are this entry's rows, tested with its
    // filter and null all at once where none passes; null: `base` alone.
    DMTABLE_S* unit;
};

struct DMTABLE_S {
    int type;          // DM_TABLE_*
    int accesskey;     // key to read by, 0: none
    DBCLEN filter;     // code position of the condition to apply, -1: none
    KSLIST conjuncts;  // DMCONJUNCT_S* a member of a join tests once its row is read; may be null
    // Row fetcher, of the first 32 conjuncts by their place in `conjuncts`:
    // those whose guarantee by the table's key plans is known, and of them
    // those guaranteed.
    std::uint32_t conjunctsknown;
    std::uint32_t conjunctsheld;
    union {
        DMBASETABLE_S base;  // DM_TABLE_BASE: a copy of the table's record
        DMJOINEDTABLE_S joined;
        DMOUTERJOINEDTABLE_S outer;
    } table;
};

// Fills the outer entry of join group `group` read through `base`.
inline void SetOuterGroup(DMTABLE_S* entry, const DMJOIN_S* group, DMBASETABLE_S* base) {
    entry->filter = group->on;
    entry->table.outer.type = group->type;
    entry->table.outer.base = base;
    entry->table.outer.span = group->span;
    entry->table.outer.preserved = group->preserved;
    entry->table.outer.unmatched = group->unmatched;
    entry->table.outer.leader =
        group->leader != nullptr && group->leader->tablelist != nullptr &&
                group->leader->tablelist->first != nullptr
            ? static_cast<const DMBASETABLE_S*>(group->leader->tablelist->first->element)
            : nullptr;
}
