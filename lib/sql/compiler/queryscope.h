// What expression compilation asks of the query it compiles in: column
// names resolved in the query's scope, subqueries compiled in place, and the
// query's set functions. Query compilation sits above this layer: it gives
// each statement it compiles its scope (SQLSTATEMENT_S::scope). This base
// is the scope outside any query, where a column, subquery or set function
// cannot be compiled and gives -1 with its message.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/descriptor.h"
#include "lib/sql/compiler/resultcolumn.h"
#include "lib/sql/machine/statement.h"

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

namespace ks::sql::compiler {

class QueryScope {
  public:
    // Resolves `name` in the plan's scope, emits PushData of the column
    // reference's cell and gives the column's descriptor; when `column` is
    // not null, also fills its description (names, type, reference,
    // column). The code position, or -1 with the message in the queue.
    virtual DBCLEN ColumnName(DBCHANDLE queue, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                              DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name,
                              DESCRIPTOR* descriptor, RESULTCOLUMN* column);
    // Compiles `query` in place with `outer` as its enclosing plan (mode
    // "Select", `all` as its ALL flag) and finishes it; the caller has
    // emitted the Jump that skips the code. The queue's code.
    virtual DBCRETURN Subquery(DBCHANDLE queue, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                               DMQUERYPLAN_S* outer, DMQUERY_S* query, int all,
                               DMSUBQUERY_S* result);
    // The plan that reads the base tables for the plan's group stage, null
    // while there is none.
    virtual DMQUERYPLAN_S* DependentPlan(DMQUERYPLAN_S* plan);
    // The plan's set function made for the parse node `node`, null when none.
    virtual RESULTFUNCTION* FindSetFunction(DMQUERYPLAN_S* plan, const DMSETFUNCTION_S* node);
    // Appends a new set function to the plan's list and registers it with
    // the group stage. The queue's code.
    virtual DBCRETURN AppendSetFunction(DBCHANDLE queue, DBCHANDLE catalog,
                                        SQLSTATEMENT_S* statement, DMQUERYPLAN_S* plan,
                                        RESULTFUNCTION* function);

  protected:
    ~QueryScope() = default;
};

// The statement's scope; the one outside any query when it has none.
QueryScope& ScopeOf(const SQLSTATEMENT_S* statement);

}  // namespace ks::sql::compiler
