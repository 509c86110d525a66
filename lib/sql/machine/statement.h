// The prepared statement's record: the statement attributes the caller
// passed, its parameters, plans, tables and compiled code, all kept in the
// statement's own heap until it is destroyed.
//
// Making one from a request (parsing and planning), describing its columns
// and destroying it are the engine's entries (lib/sql/sqlservice.h): the
// plans and the tables they open belong to the compiler and the engine,
// which sit above this layer.
#pragma once

#include "lib/base/containers/handle.h"
#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/table.h"
#include "lib/dbc/messages/types.h"
#include "lib/sqlparser/sqlparse.h"

namespace ks {
class StopSignal;
}
namespace ks::sql::compiler {
class QueryScope;
}
namespace ks::sql::machine {
class SubqueryPlan;
}
struct SQLPARAM;
struct SQLSTATEMENT_S;
struct tagRUNUNIT;
struct DMQUERYPLAN_S;

// Makes what the code of a subquery pushes for its plan: the object the
// subquery operators prepare and fetch it through, in the statement's
// heap; null when memory runs out.
using SQLSUBQUERYOPERAND = ks::sql::machine::SubqueryPlan* (*)(SQLSTATEMENT_S* Statement,
                                                                 DMQUERYPLAN_S* Plan);

struct SQLSTATEMENT_S {
    KSHEAP heap;           // every string, list, tree and plan of the statement
    KSLIST tablelist;      // SQL_BASE_TABLE_S* the plans open (filled by the compiler)
    KSLIST temptablelist;  // SQL_BASE_TABLE_S* of the temporary tables once more
    int filetype;          // "FileType", 0 when none was given
    KSTCHAR_T* variables;  // the string attributes, null when not given
    KSTCHAR_T* isolation_level;
    KSTCHAR_T* timeout;
    KSTCHAR_T* autocommit;
    KSTCHAR_T* retry_timeout;
    KSTCHAR_T* environment;
    KSTCHAR_T* y2ksplit;
    KSTCHAR_T* cursor_name;
    int scrollable;      // -1 when "Scrollable" is "Yes", else 0
    long max_rows;       // "MaxRows", 0 = no limit
    int compliant_sql;   // -1 when "CompliantSql" is "Yes", else 0
    int params;          // number of dynamic parameters (set by the compiler)
    KSTABLE paramtable;  // SQLPARAM* by number from 1
    KSLIST planlist;     // SQL_ACCESS_PLAN_S*, one per statement, in text order
    DBCHANDLE hexecobj;  // compiled code of the statement's expressions
    // Stops its executions and fetches: a cancel from any thread, the
    // "Timeout" from each start (in the statement's heap).
    ks::StopSignal* stop;
    // What its expressions resolve names, compile subqueries and register
    // set functions in: given by query compilation, null before.
    ks::sql::compiler::QueryScope* scope;
    // Given by whoever creates the statement to run it (execution's maker);
    // null, and a subquery's code pushes no plan, for a statement only
    // compiled.
    SQLSUBQUERYOPERAND subquery_operand;
    // What an ended execution leaves for the next one instead of freeing it:
    // the execution unit's heap and the run unit of `hexecobj`, each emptied
    // when taken; null when none is kept. Freed with the statement.
    KSHEAP spare_unit_heap;
    tagRUNUNIT* spare_rununit;
    // The uncorrelated subqueries whose rows the code reads, compiled once
    // for all the places that read them (the compiler's records, in the
    // statement's heap); null before the first.
    KSLIST shared_subqueries;
};

// A new statement on a new heap of 16380-byte blocks, initialised; null
// when the heap cannot be made.
SQLSTATEMENT_S* SQLGetStatementContextS(DBCHANDLE hMsgQueue);

// Clears the record, stores the heap and makes the lists, the parameter
// table (50 slots) and the code object. The queue's code.
DBCRETURN SQLInitializeStatementContextS(DBCHANDLE hMsgQueue, KSHEAP Heap,
                                         SQLSTATEMENT_S* Statement);

// Reads an attribute string ("Key=Value;...", `cAttributes` characters or
// DBC_NTS) into the statement: the keys given replace earlier values, the
// others stay. The queue's code.
DBCRETURN SQLSetStatementAttrsS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement,
                                const KSTCHAR_T* Attributes, DBCLEN cAttributes);

// Asks the execution or fetch running on the statement to stop: it ends
// with "HY008" at its next row. Any thread may call it while another runs
// the statement, but not while one frees it; null does nothing.
void SQLCancelStatementS(SQLSTATEMENT_S* Statement);
