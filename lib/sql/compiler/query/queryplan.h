// Access plans of DML statements and the query plans they read: what the
// compiler makes of a DELETE, INSERT, SELECT, SELECT FOR UPDATE, UPDATE or
// UNION tree, and what statement execution and the row fetcher work from.
//
// Every record, list and string lives in the statement's heap and goes with
// it; all code goes into the statement's exec object. Data offsets name
// pointer-sized cells of the exec object's data area, code positions the
// first cell of a block that ends with Stop (-1: none).
//
// The planner's entries that make them (lib/sql/planner) take the caller's
// queue, the catalog handle and the statement first; they register every
// message with code -1 and go on where they can, so several messages may
// collect. A plan is returned only when the queue holds no error
// afterwards. Nothing here throws.
#pragma once

#include "lib/base/containers/list.h"
#include "lib/base/containers/table.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/resultcolumn.h"
#include "lib/sql/machine/statement.h"
#include "lib/sqlparser/parsetree.h"

struct DMQUERYPLAN_S;
struct DMTABLE_S;
struct DMKEYPLAN_S;
struct DMROWINDEX_S;
struct DMNAMEINDEX_S;
struct RESULTFUNCTION;

// Access plan types.
constexpr int SQL_PLAN_CREATE_TABLE = 1;
constexpr int SQL_PLAN_DROP_TABLE = 2;
constexpr int SQL_PLAN_DELETE = 3;
constexpr int SQL_PLAN_INSERT = 4;
constexpr int SQL_PLAN_SELECT = 5;
constexpr int SQL_PLAN_SELECT_FOR_UPDATE = 6;
constexpr int SQL_PLAN_UPDATE = 7;
constexpr int SQL_PLAN_UNION = 8;

// ---- column references ----

struct SQLCOLUMNREF_S {
    DBCLEN table;        // data offset of the owning table's handle cell
    PDSCOLUMN_S column;  // the column in the table's definition
    DBCLEN value;        // data offset of the cell that holds the column's value address
};

// ---- query plans ----

struct DMBASETABLE_S {
    KSTCHAR_T* connstr;  // catalog after variable substitution; empty: the statement's
    KSTCHAR_T* catalog;  // as written, only without a correlation name
    KSTCHAR_T* name;     // correlation name, else table name; null for temporary tables
    PDSTABLE_S table;
    KSTCHAR_T* attributes;  // what loading the definition returned
    KSTCHAR_T* mode;        // "Select", "Insert", "Update" or "Delete"
    KSTCHAR_T* access;      // null or "Sequential"
    DBCLEN handle;          // data offset of the open table handle's cell
    DBCLEN positioned;      // data offset of a second cell
    KSLIST searchlist;      // access predicates (planner)
    KSLIST accesslist;      // access plans per alternative (planner)
    DMKEYPLAN_S* keyplan;   // key plan in use (execution)
    int nullable;           // on the null-supplying side of an outer join
    DMROWINDEX_S* rowindex;  // read through an index of its rows (planner), or null
    // DMACCESSPREDICATE_S* of ANDed terms `expression = value` whose
    // expression reads this table alone: lookups a row index may serve.
    KSLIST equalities;
};

// An entry of the statement's table list, which statement execution opens.
struct SQL_BASE_TABLE_S {
    KSTCHAR_T* display_name;
    KSTCHAR_T* catalog;
    PDSTABLE_S table;
    KSTCHAR_T* attributes;
    KSTCHAR_T* mode;
    KSTCHAR_T* access;
    DBCLEN handle;
    void* kept;  // read handle kept open between executions (lib/sql/kepttable.h), or null
    // The statement of the request (from 1, in text order) that reads or
    // writes the table; 0 until its statement is planned.
    int statement;
    // The catalog's shared definition `table` was copied from for the
    // compiler's changes (OwnDefinition), held with the statement; or null.
    PDSTABLE_S origin;
};

// Join group types.
constexpr int DM_GROUP_PLAIN = 0;  // then DM_JOIN_LEFT ... DM_JOIN_INNER

struct DMJOIN_S {
    int type;                // DM_GROUP_PLAIN or the join type that opened the group
    KSLIST tablelist;        // DMBASETABLE_S*
    DBCLEN on;               // code position of the ON condition, -1 when none
    DMBOOLEXPR_S* boolexpr;  // the ON condition's tree
    DBCLEN rows;             // data offset of a row-count cell (result table)
    // A LEFT group joined with a nested joined table: the `span` groups
    // behind it are that table's other members. Its rows are the complete
    // rows of all of them; its ON condition tests them once all are read;
    // the group gives its null row for all of them at once.
    int span;
    DMJOIN_S* leader;  // the group whose span holds this one, or null
    // A leader whose span holds a RIGHT or FULL group, a RIGHT or FULL
    // group joined with a nested joined table, or an INNER group joined with
    // a nested joined table that holds a RIGHT or FULL join: the data offset of
    // the cell of the join list its own table and its span are read as, a
    // unit whose complete rows its ON condition tests (-1: read table by
    // table).
    DBCLEN unit;
    // A RIGHT or FULL group: how many tables before its own form the side
    // it joins (the chain written before it; 0: a shape not read), and the
    // cell of its second pass (rows of its own table no row of that side
    // matches).
    int preserved;
    DBCLEN unmatched;
};

// An AND-ed term of WHERE that reads only tables of its own FROM list that
// no outer join null-supplies, compiled on its own: the row fetcher tests it
// as soon as those tables hold a row, so rejected rows stop the nested loop
// early.
struct DMCONJUNCT_S {
    DBCLEN code;               // code position of the term
    KSLIST tables;             // DMBASETABLE_S* it reads
    const DMBOOLEXPR_S* term;  // the term in the statement's tree
};

// The WHERE of a join compiled term by term: `whole` calls every term's
// block in order and ANDs them (it is the plan's `where`), `unplaced` only
// the terms that are no conjunct. Once the table tree tests every conjunct
// where its tables are read, a complete row needs only `unplaced`.
struct DMWHERETERMS_S {
    DBCLEN whole;     // code position of the whole condition
    DBCLEN unplaced;  // code position of the other terms, -1 when none
    DBCLEN choice;    // data offset of the fetcher's cell: the root filter chosen
};

// An AND-ed term of a lone table's WHERE compiled on its own, so that the
// row fetcher can leave out a term the table's key lookups guarantee.
struct DMWHERETERM_S {
    const DMPREDICATE_S* predicate;  // the term, when it is a predicate; else null
    DBCLEN code;                     // code position of the term
    int guaranteed;                  // row fetcher: 1 while the key plan in use guarantees it
};

// The WHERE of a lone table term by term: `whole` calls every term's block
// in order and ANDs them (it is the plan's `where`).
struct DMKEYEDWHERE_S {
    DBCLEN whole;
    DMWHERETERM_S* terms;  // in WHERE order, `count` of them
    int count;
    // Row fetcher, at the first fetch: the one block left to test (-1 for
    // none, `whole` where nothing is guaranteed), or 1 in `several` where
    // more than one term is left beside a guaranteed one.
    DBCLEN left;
    int several;
};

struct DMSORTCOLUMN_S {
    int asc;
    int icolumn;  // result-column number
};

struct DMQUERYPLAN_S {
    DBCLEN executed;  // per-execution state cell
    KSBYTE_T all;     // 1 ALL, 0 DISTINCT
    DBCLEN where;     // WHERE (or, with a group stage, HAVING); -1 when none
    KSLIST group;     // int* result-column numbers; null when none
    DBCLEN having;    // HAVING while no group stage holds the WHERE code, else -1
    KSLIST order;     // DMSORTCOLUMN_S*; null when none
    KSTCHAR_T* mode;
    int correlated;          // refers to a table of an enclosing query
    KSLIST outerreferences;  // DMBASETABLE_S* of enclosing queries its code reads
    KSLIST correlationlist;  // DMBASETABLE_S* visible by name, shared with subqueries
    KSLIST tablelist;        // DMBASETABLE_S* of this FROM, in FROM order
    KSLIST leftjoinlist;     // DMJOIN_S*
    KSLIST setfunctionlist;  // set functions of the query
    KSLIST referencelist;    // SQLCOLUMNREF_S*
    int columns;
    int extracolumns;
    KSTABLE columntable;  // RESULTCOLUMN* by number from 1
    RESULTCOLUMN** columnarray;
    DMTABLE_S* table;
    DBCLEN rowsize;
    int distinctkey;
    int orderkey;
    int groupkey;
    DMQUERYPLAN_S* outer;
    DMQUERYPLAN_S* dependent;
    int temporary;         // rows pass a temporary table: grouped, DISTINCT or sorted
    DMNAMEINDEX_S* names;  // the FROM list by name, once it is long (compiler)
    KSLIST conjunctlist;   // DMCONJUNCT_S* of WHERE, for a join's early tests; may be null
    // The WHERE of a join term by term; null when compiled whole.
    DMWHERETERMS_S* whereterms;
    // The WHERE of a lone table term by term; null when compiled whole.
    DMKEYEDWHERE_S* keyedwhere;
    // The statement's heap, which holds the access plan once it is made:
    // it depends on the statement alone, so every execution reads by it.
    KSHEAP heap;
    int planned;  // 1 once the access plan is made
    // 1 when the code of a subquery reads columns of this plan's tables
    // (which this plan's reference list then lacks).
    int innerreads;
};

// ---- access plans ----

struct DMINSERTVALUE_S {
    int icolumn;        // from 1
    DBCLEN expression;  // code position of the value, -1 when none
    int omitted;        // 1: an INSERT left the column out (its field's empty value)
};

struct DMDELETEPLAN_S {
    KSTCHAR_T* cursorname;  // positioned
    KSTCHAR_T* tablename;   // positioned
    DMQUERYPLAN_S* query;   // searched
    int materialize;        // a correlated subquery reads the target: all rows first, then delete
};

struct DMINSERTPLAN_S {
    DMBASETABLE_S* basetable;
    KSTABLE valuetable;    // DMINSERTVALUE_S* by column number
    KSLIST sequencelist;   // DMINSERTVALUE_S*: null-filled columns first
    DMQUERYPLAN_S* query;  // INSERT ... SELECT
    int materialize;       // the query reads the target: all rows first, then insert
};

struct DMSELECTPLAN_S {
    int updatable;
    DMQUERYPLAN_S* query;
};

struct DMUPDATEPLAN_S {
    KSTCHAR_T* cursorname;
    KSTCHAR_T* tablename;
    DMBASETABLE_S* basetable;
    KSLIST setlist;  // DMINSERTVALUE_S*
    DMQUERYPLAN_S* query;
    int materialize;  // a key column set, or a correlated subquery reading the target: all rows first
};

struct DMUNIONQUERY_S {
    int all;
    DMQUERYPLAN_S* query;
};

struct DMUNIONPLAN_S {
    DMQUERYPLAN_S* query;  // reads the union's temporary table
    KSLIST querylist;      // DMUNIONQUERY_S*
    int all;               // every UNION of the statement is UNION ALL
};

// CREATE TABLE and DROP TABLE (plan types 1 and 2).
struct DDCREATETABLEPLAN_S {
    DBCHANDLE hcatalog;  // the catalog the statement was prepared on
    KSTCHAR_T* catalog;  // catalog part of the table name, or null
    PDSTABLE_S table;    // the new table's definition; null when it failed
    int existing;        // 1: the file exists and is described, not made
};

struct DDDROPTABLEPLAN_S {
    DBCHANDLE hcatalog;
    DDQUALIFIEDTABLENAME_S* qualifiedname;
};

struct SQL_ACCESS_PLAN_S {
    int type;  // SQL_PLAN_*
    union {
        DDCREATETABLEPLAN_S createtable;
        DDDROPTABLEPLAN_S droptable;
        DMDELETEPLAN_S delete_;
        DMINSERTPLAN_S insert;
        DMSELECTPLAN_S select;
        DMUPDATEPLAN_S update;
        DMUNIONPLAN_S union_;
    } data;
};

// Result column `iColumn` (from 1, hidden columns included) of a query.
inline RESULTCOLUMN* DMQueryColumnAt(const DMQUERYPLAN_S* Plan, int iColumn) {
    return static_cast<RESULTCOLUMN*>(ks_tbget(Plan->columntable, iColumn));
}
