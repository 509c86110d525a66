// Executing access plans into results.
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/ddlexecute.h"
#include "lib/sql/execution/dmlexecute.h"
#include "lib/sql/execution/grouping/heldrows.h"
#include "lib/sql/execution/resultrows.h"
#include "lib/sql/sqlservice.h"

namespace {

// Runs an access plan and prepares its result for the caller. The plan's type picks the executor,
// which gets the matching member of the plan's data; a type without an executor gives null.
// SQLGetResultS then clears the end-of-data code, copies the row limit from the statement and, for
// scrollable reads, has the rows copied to a result file. SQLDropResultS releases what a result
// holds.
SQLRESULT_S* Execute(DBCHANDLE queue, EVENTENV* events, SQLEXECUNIT_S* unit,
                     SQL_ACCESS_PLAN_S& plan) {
    switch (plan.type) {
        case SQL_PLAN_CREATE_TABLE:
            return DDExecuteCreateTableS(queue, unit, &plan.data.createtable);
        case SQL_PLAN_DROP_TABLE:
            return DDExecuteDropTableS(queue, unit, &plan.data.droptable);
        case SQL_PLAN_DELETE:
            return DMExecuteDeleteS(queue, events, unit, &plan.data.delete_);
        case SQL_PLAN_INSERT:
            return DMExecuteInsertS(queue, events, unit, &plan.data.insert);
        case SQL_PLAN_UPDATE:
            return DMExecuteUpdateS(queue, events, unit, &plan.data.update);
        case SQL_PLAN_SELECT:
        case SQL_PLAN_SELECT_FOR_UPDATE:
            return DMExecuteSelectS(queue, unit, &plan.data.select);
        case SQL_PLAN_UNION:
            return DMExecuteUnionS(queue, unit, &plan.data.union_);
        default:
            return nullptr;
    }
}

}  // namespace

SQLRESULT_S* SQLGetResultS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv, SQLEXECUNIT_S* ExecUnit,
                           SQL_ACCESS_PLAN_S* AccessPlan) {
    if (AccessPlan == nullptr || ExecUnit == nullptr) {
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQLRESULT_S*>(nullptr),
        [&]() -> SQLRESULT_S* {
            SQLRESULT_S* result = Execute(hMsgQueue, hEventEnv, ExecUnit, *AccessPlan);
            // The end of a row loop or of a catalog read is no outcome of the
            // statement: a plan that ran leaves no "no data" behind.
            DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
            // Without a statement there is no row limit or scroll setting to apply, so the result
            // goes back as the executor made it.
            const SQLSTATEMENT_S* statement = ExecUnit->statement_context;
            if (result == nullptr || statement == nullptr) {
                return result;
            }
            // Set before the result file is made, so that the limit is already in the result when
            // SQLCreateResultFileS gets it.
            result->max_rows = statement->max_rows;
            // SELECT FOR UPDATE results are read from their tables, never
            // from a copy.
            const bool keeps_rows =
                AccessPlan->type == SQL_PLAN_SELECT || AccessPlan->type == SQL_PLAN_UNION;
            // Only the value -1 counts as scrollable; a 1 here would make no file. The plan type
            // is tested before the call, so with -1 a UNION gets a file and an INSERT never
            // reaches SQLCreateResultFileS. A negative code from it turns the whole call into
            // null, although the plan has already run.
            if (statement->scrollable == -1 && keeps_rows &&
                SQLCreateResultFileS(hMsgQueue, result) < 0) {
                return nullptr;
            }
            return result;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN SQLDropResultS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result) {
    // A null result skips the held rows but still reaches the call below, which supplies the code
    // returned.
    if (Result != nullptr) {
        ks::sql::execution::DropHeldRows(*Result);
    }
    return SQLDropResultFileS(hMsgQueue, Result);
}
