// The scope of a query being compiled, as expression compilation asks it:
// column names resolved in the query's scope, subqueries compiled and
// finished in place, and the query's set functions, registered with its
// group stage.
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/planner/keys/temptable.h"
#include "lib/sql/compiler/queryscope.h"
#include "lib/sql/planner/queryspec.h"
#include "lib/sql/compiler/setfunction.h"

namespace ks::sql::planner {

namespace {

class QueryCompilation final : public compiler::QueryScope {
  public:
    DBCLEN ColumnName(DBCHANDLE queue, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                      DMQUERYPLAN_S* plan, const DMCOLUMNNAME_S* name, DESCRIPTOR* descriptor,
                      RESULTCOLUMN* column) override {
        return ResolveColumnName(Compile{queue, catalog, statement}, plan, name, descriptor,
                                 column);
    }

    DBCRETURN Subquery(DBCHANDLE queue, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                       DMQUERYPLAN_S* outer, DMQUERY_S* query, int all,
                       DMSUBQUERY_S* result) override {
        const Compile c{queue, catalog, statement};
        *result = DMSUBQUERY_S{};
        DMQUERYPLAN_S* plan =
            QuerySpecification(c, outer, query, compiler::kModeSelect, &result->descriptor, all);
        if (plan != nullptr && DMPrepareQueryS(queue, catalog, statement, plan, query) >= 0) {
            result->plan = plan;
            result->correlated = plan->correlated;
            // A statement that runs its subqueries needs the operand: one
            // missing would read as a subquery without rows.
            result->operand = statement->subquery_operand != nullptr
                                  ? ks::dbc::NullAsNoMemory(
                                        queue, statement->subquery_operand(statement, plan))
                                  : nullptr;
        }
        return DBCGetMsgCodeS(queue);
    }

    DMQUERYPLAN_S* DependentPlan(DMQUERYPLAN_S* plan) override {
        return plan != nullptr ? plan->dependent : nullptr;
    }

    RESULTFUNCTION* FindSetFunction(DMQUERYPLAN_S* plan, const DMSETFUNCTION_S* node) override {
        RESULTFUNCTION* found = nullptr;
        if (plan != nullptr) {
            compiler::ForEach<RESULTFUNCTION>(plan->setfunctionlist, [&](RESULTFUNCTION* function) {
                if (found == nullptr && function->base.id == node) {
                    found = function;
                }
            });
        }
        return found;
    }

    DBCRETURN AppendSetFunction(DBCHANDLE queue, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                                DMQUERYPLAN_S* plan, RESULTFUNCTION* function) override {
        if (plan == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        const Compile c{queue, catalog, statement};
        c.Append(plan->setfunctionlist, function);
        ks::sql::planner::AppendSetFunction(c, plan, function);
        return DBCGetMsgCodeS(queue);
    }
};

}  // namespace

void UseQueryScope(SQLSTATEMENT_S* statement) {
    // Stateless: one serves every statement.
    static QueryCompilation compilation;
    if (statement != nullptr) {
        statement->scope = &compilation;
    }
}

}  // namespace ks::sql::planner
