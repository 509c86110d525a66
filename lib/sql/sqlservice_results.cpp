// Executing access plans into results and fetching the rows of a query.
#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/engineservices.h"
#include "lib/sql/sqlservice.h"

namespace {

using ks::sql::EngineServices;
using ks::sql::ReportMissingService;

// What fetch_query answers while the query still executes.
constexpr int kStillExecuting = 2;

SQLRESULT_S* Execute(DBCHANDLE queue, DBCHANDLE event_env, SQLEXECUNIT_S* unit,
                     SQL_ACCESS_PLAN_S& plan) {
    const SQL_ENGINE_SERVICES_S& services = EngineServices();
    // Each executor, or null with the step named when it is missing.
    auto run = [&](auto executor, const char* step, auto... arguments) -> SQLRESULT_S* {
        if (executor == nullptr) {
            ReportMissingService(queue, step);
            return nullptr;
        }
        return executor(queue, arguments...);
    };
    switch (plan.type) {
        case SQL_PLAN_CREATE_TABLE:
            return run(services.execute_create_table, "executing CREATE TABLE", unit,
                       plan.data.other);
        case SQL_PLAN_DROP_TABLE:
            return run(services.execute_drop_table, "executing DROP TABLE", unit, plan.data.other);
        case SQL_PLAN_DELETE:
            return run(services.execute_delete, "executing DELETE", event_env, unit,
                       plan.data.other);
        case SQL_PLAN_INSERT:
            return run(services.execute_insert, "executing INSERT", event_env, unit,
                       plan.data.other);
        case SQL_PLAN_UPDATE:
            return run(services.execute_update, "executing UPDATE", event_env, unit,
                       plan.data.other);
        case SQL_PLAN_SELECT:
        case SQL_PLAN_SELECT_FOR_UPDATE:
            return run(services.execute_select, "executing SELECT", unit, plan.data.select);
        case SQL_PLAN_UNION:
            return run(services.execute_union, "executing UNION", unit, plan.data.union_);
        default:
            return nullptr;
    }
}

}  // namespace

SQLRESULT_S* SQLGetResultS(DBCHANDLE hMsgQueue, DBCHANDLE hEventEnv, SQLEXECUNIT_S* ExecUnit,
                           SQL_ACCESS_PLAN_S* AccessPlan) {
    if (AccessPlan == nullptr) {
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQLRESULT_S*>(nullptr),
        [&]() -> SQLRESULT_S* {
            SQLRESULT_S* result = Execute(hMsgQueue, hEventEnv, ExecUnit, *AccessPlan);
            if (result == nullptr) {
                return nullptr;
            }
            const SQLSTATEMENT_S* statement =
                ExecUnit != nullptr ? ExecUnit->statement_context : nullptr;
            if (statement == nullptr) {
                return result;
            }
            result->max_rows = statement->max_rows;
            // SELECT FOR UPDATE results are read from their tables, never
            // from a copy.
            const bool keeps_rows =
                AccessPlan->type == SQL_PLAN_SELECT || AccessPlan->type == SQL_PLAN_UNION;
            if (statement->scrollable == -1 && keeps_rows) {
                if (EngineServices().create_result_file == nullptr) {
                    ReportMissingService(hMsgQueue, "scrolling a result");
                    return nullptr;
                }
                result->file = EngineServices().create_result_file(hMsgQueue, result);
                if (result->file == nullptr) {
                    return nullptr;
                }
            }
            return result;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN SQLDropResultS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result) {
    if (Result != nullptr && Result->file != nullptr) {
        if (EngineServices().drop_result_file == nullptr) {
            ReportMissingService(hMsgQueue, "scrolling a result");
        } else {
            ks::GuardVoidEntry([&] { EngineServices().drop_result_file(hMsgQueue, Result->file); },
                               ks::dbc::ReportTo(hMsgQueue));
            Result->file = nullptr;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN SQLFetchQueryRowS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result) {
    SQL_QUERY_PLAN_S* query = Result != nullptr ? ks::sql::QueryOf(Result->plan) : nullptr;
    if (query == nullptr) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const SQL_ENGINE_SERVICES_S& services = EngineServices();
    if (services.fetch_query == nullptr || services.store_query_row == nullptr) {
        ReportMissingService(hMsgQueue, "fetching a query row");
        return DBCGetMsgCodeS(hMsgQueue);
    }
    ks::GuardVoidEntry(
        [&] {
            const int fetched =
                services.fetch_query(hMsgQueue, hRunUnit, query, Result->position != 0 ? 1 : 0);
            if (fetched != kStillExecuting) {
                services.store_query_row(hMsgQueue, hRunUnit, Result);
            }
        },
        ks::dbc::ReportTo(hMsgQueue));
    return DBCGetMsgCodeS(hMsgQueue);
}
