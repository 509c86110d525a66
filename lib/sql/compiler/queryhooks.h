// What expression compilation needs of the query it compiles in: column
// names resolved in the query's scope, subqueries compiled in place, and the
// query's set functions. Query compilation sits above this layer and
// supplies these once (DMSetQueryHooksS); without them a column, subquery or
// set function cannot be compiled and gives -1.
#pragma once

#include "lib/dbc/types.h"
#include "lib/sql/compiler/descriptor.h"
#include "lib/sql/compiler/resultcolumn.h"

struct SQLSTATEMENT_S;
struct DMQUERYPLAN_S;
struct DMQUERY_S;
struct DMCOLUMNNAME_S;
struct DMSETFUNCTION_S;
struct RESULTFUNCTION;

// A subquery compiled in the scope of its enclosing query.
struct DMSUBQUERY_S {
    DMQUERYPLAN_S* plan;    // null when it could not be compiled
    void* operand;          // what the code pushes as the plan: its ks::sql::machine::SubqueryPlan
    int correlated;         // 1 when it refers to a table of an enclosing query
    DESCRIPTOR descriptor;  // type of its first result column
};

struct DM_QUERY_HOOKS_S {
    // Resolves `Name` in the plan's scope, emits PushData of the column
    // reference's cell and gives the column's descriptor; when `Column` is
    // not null, also fills its description (names, type, reference,
    // column). The code position, or -1 with the message in the queue.
    DBCLEN(*column_name)
    (DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement, DMQUERYPLAN_S* Plan,
     const DMCOLUMNNAME_S* Name, DESCRIPTOR* Descriptor, RESULTCOLUMN* Column);
    // Compiles `Query` in place with `Outer` as its enclosing plan (mode
    // "Select", `All` as its ALL flag) and finishes it; the caller has
    // emitted the Jump that skips the code. The queue's code.
    DBCRETURN(*subquery)
    (DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement, DMQUERYPLAN_S* Outer,
     DMQUERY_S* Query, int All, DMSUBQUERY_S* Result);
    // The plan that reads the base tables for the plan's group stage, null
    // while there is none.
    DMQUERYPLAN_S* (*dependent_plan)(DMQUERYPLAN_S* Plan);
    // The plan's set function made for the parse node `Node`, null when none.
    RESULTFUNCTION* (*find_set_function)(DMQUERYPLAN_S* Plan, const DMSETFUNCTION_S* Node);
    // Appends a new set function to the plan's list and registers it with
    // the group stage. The queue's code.
    DBCRETURN(*append_set_function)
    (DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement, DMQUERYPLAN_S* Plan,
     RESULTFUNCTION* Function);
};

// Registers the hooks (copied); null removes them. Call before statements
// are compiled, not while other threads compile.
void DMSetQueryHooksS(const DM_QUERY_HOOKS_S* Hooks);

namespace ks::sql::compiler {

// The registered hooks; members are null where none were given.
const DM_QUERY_HOOKS_S& QueryHooks();

}  // namespace ks::sql::compiler
