// The executors of DELETE, INSERT and UPDATE.
#include "lib/sql/execution/dmlexecute.h"

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/currentof.h"
#include "lib/sql/execution/dmlrows.h"
#include "lib/sql/execution/resultalloc.h"

namespace {

using namespace ks::sql::execution;

// Runs DELETE, INSERT and UPDATE plans and turns the number of rows touched into a row-count
// result. CountRows makes the result, then calls the row work handed to it; ChangeRows builds on
// it for DELETE and UPDATE and chooses between the cursor's current row and the searched loop.
// Errors travel in the message queue, not in the count.
bool Autocommit(const SQLEXECUNIT_S& unit) {
    const SQLSTATEMENT_S* statement = unit.statement_context;
    // A missing statement or setting counts as off, so the row loop is told not to commit.
    return statement != nullptr && statement->autocommit != nullptr &&
           DBCStrCmpS(statement->autocommit, DBC_NTS, "On", DBC_NTS) == 0;
}

// Runs `rows` for a new row-count result and stores its count; 100 is
// cleared before returning.
template <typename Rows>
SQLRESULT_S* CountRows(DBCHANDLE queue, SQLEXECUNIT_S* unit, Rows rows) {
    // Tested here because the lambdas of the executors use the unit without a test of their own.
    if (unit == nullptr) {
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQLRESULT_S*>(nullptr),
        [&]() -> SQLRESULT_S* {
            SQLRESULT_S* result = NewResult(queue, *unit, SQL_RESULT_ROWCOUNT);
            // The row work runs only once there is a result to hold its count; without one the
            // table stays untouched.
            if (result != nullptr) {
                result->rowcount = rows();
            }
            DBCResetMsgCodeS(queue, DBC_NO_DATA);
            return result;
        },
        ks::dbc::ReportTo(queue));
}

// A positioned change of the row the cursor stands on, or a searched one
// with the statement's autocommit.
template <typename Plan, typename Current, typename Searched>
SQLRESULT_S* ChangeRows(DBCHANDLE queue, SQLEXECUNIT_S* unit, const Plan* plan, Current current,
                        Searched searched) {
    return CountRows(queue, unit, [&]() -> long {
        // A null plan still gives a result, with a count of 0.
        if (plan == nullptr) {
            return 0;
        }
        // A cursor name selects the positioned form, which gets neither the autocommit flag nor
        // the event environment.
        if (plan->cursorname != nullptr) {
            const DSTABLE_S* definition = nullptr;
            DBCHANDLE table =
                GetCursorTableHandle(queue, *unit, plan->cursorname, plan->tablename, &definition);
            // Counts 1 or 0; without a table handle the change is not tried.
            return table != nullptr && current(table, definition) ? 1 : 0;
        }
        return searched(Autocommit(*unit));
    });
}

}  // namespace

SQLRESULT_S* DMExecuteDeleteS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv, SQLEXECUNIT_S* ExecUnit,
                              DMDELETEPLAN_S* Plan) {
    return ChangeRows(
        hMsgQueue, ExecUnit, Plan,
        [&](DBCHANDLE table, const DSTABLE_S*) { return DeleteCurrentRow(hMsgQueue, table); },
        [&](bool autocommit) {
            return DeleteRows(hMsgQueue, ExecUnit->hrununit, *Plan, autocommit, hEventEnv);
        });
}

SQLRESULT_S* DMExecuteInsertS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv, SQLEXECUNIT_S* ExecUnit,
                              DMINSERTPLAN_S* Plan) {
    return CountRows(hMsgQueue, ExecUnit, [&]() -> long {
        // INSERT has no positioned form, so it bypasses ChangeRows, and InsertRows takes no
        // autocommit flag.
        return Plan != nullptr ? InsertRows(hMsgQueue, ExecUnit->hrununit, *Plan, hEventEnv) : 0;
    });
}

SQLRESULT_S* DMExecuteUpdateS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv, SQLEXECUNIT_S* ExecUnit,
                              DMUPDATEPLAN_S* Plan) {
    return ChangeRows(
        hMsgQueue, ExecUnit, Plan,
        [&](DBCHANDLE table, const DSTABLE_S* definition) {
            return UpdateCurrentRow(hMsgQueue, ExecUnit->hrununit, table, definition, *Plan);
        },
        [&](bool autocommit) {
            return UpdateRows(hMsgQueue, ExecUnit->hrununit, *Plan, autocommit, hEventEnv);
        });
}
