// The scope outside any query, and the scope of a statement.
#include "lib/sql/compiler/queryscope.h"

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/messages.h"
#include "lib/sqlparser/parsetree.h"

namespace ks::sql::compiler {

namespace {

// Overrides nothing, so every call lands in the base methods, which refuse with a message or
// return null.
class Outside final : public QueryScope {};

}  // namespace

DBCLEN QueryScope::ColumnName(DBCHANDLE queue, DBCHANDLE, SQLSTATEMENT_S*, DMQUERYPLAN_S*,
                              const DMCOLUMNNAME_S* name, DESCRIPTOR*, RESULTCOLUMN*) {
    // A null name still registers the message, with an empty name in it.
    DBCRegisterMsgS(queue, "42S22", -1, DBC_ERROR, "Column not found  ",
                    name != nullptr ? name->columnid : "");
    return -1;
}

DBCRETURN QueryScope::Subquery(DBCHANDLE queue, DBCHANDLE, SQLSTATEMENT_S*, DMQUERYPLAN_S*,
                               DMQUERY_S*, int, DMSUBQUERY_S*) {
    // The result structure is not written on this path: a caller has to go by the return code or
    // clear the structure beforehand.
    DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, "A subquery cannot be compiled here");
    return DBC_ERROR;
}

DMQUERYPLAN_S* QueryScope::DependentPlan(DMQUERYPLAN_S*) {
    return nullptr;
}

RESULTFUNCTION* QueryScope::FindSetFunction(DMQUERYPLAN_S*, const DMSETFUNCTION_S*) {
    return nullptr;
}

DBCRETURN QueryScope::AppendSetFunction(DBCHANDLE queue, DBCHANDLE, SQLSTATEMENT_S*,
                                        DMQUERYPLAN_S*, RESULTFUNCTION*) {
    // Outside a query there is no group to compute a set function in.
    CompileError(queue, kAggregatePosition);
    return DBC_ERROR;
}

QueryScope& ScopeOf(const SQLSTATEMENT_S* statement) {
    // One object without state serves every statement that has no scope; being static, it outlives
    // the returned reference's use.
    static Outside outside;
    // A null statement is accepted too, so a caller can use the reference without a test.
    return statement != nullptr && statement->scope != nullptr ? *statement->scope : outside;
}

}  // namespace ks::sql::compiler
