// Registering the planners and executors.
#include "lib/sql/engineservices.h"

#include "lib/dbc/msgqueue.h"

namespace ks::sql {
namespace {

// Keeps the registered engine services in one function-local static, which SQLSetEngineServicesS
// overwrites and EngineServices hands out read-only. Registering also sets the statement planner,
// so the two change together.
SQL_ENGINE_SERVICES_S& Registered() {
    static SQL_ENGINE_SERVICES_S services{};
    return services;
}

}  // namespace

// The reference stays valid, but a later registration shows through it because the same object is
// overwritten.
const SQL_ENGINE_SERVICES_S& EngineServices() {
    return Registered();
}

SQL_QUERY_PLAN_S* QueryOf(const SQL_ACCESS_PLAN_S* plan) {
    if (plan == nullptr) {
        return nullptr;
    }
    switch (plan->type) {
        case SQL_PLAN_SELECT:
        case SQL_PLAN_SELECT_FOR_UPDATE:
            // A plan without its select data gives null here, just like a plan type that has no
            // query.
            return plan->data.select != nullptr ? plan->data.select->query : nullptr;
        case SQL_PLAN_UNION:
            return plan->data.union_ != nullptr ? plan->data.union_->query : nullptr;
        default:
            return nullptr;
    }
}

void ReportMissingService(DBCHANDLE queue, const char* step) {
    DBCRegisterMsgS(queue, "HYC00", -1, DBC_ERROR, "The SQL engine has no service registered for ",
                    step);
}

}  // namespace ks::sql

void SQLSetEngineServicesS(const SQL_ENGINE_SERVICES_S* Services) {
    ks::sql::Registered() = Services != nullptr ? *Services : SQL_ENGINE_SERVICES_S{};
    if (Services == nullptr) {
        SQLSetStatementPlannerS(nullptr);
        return;
    }
    // The first three entries are the engine's own access-plan functions; the last three come from
    // the caller.
    const SQL_STATEMENT_PLANNER_S planner{
        SQLGetAccessPlanS,         SQLNumAccessPlanColsS,        SQLDescribeAccessPlanColS,
        Services->free_base_table, Services->create_exec_object, Services->destroy_exec_object};
    SQLSetStatementPlannerS(&planner);
}
