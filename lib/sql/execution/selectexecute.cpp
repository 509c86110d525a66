// The executors of SELECT and UNION: the query prepared for fetching and
// the table its rows are delivered in.
#include <optional>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/base/containers/list.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/dmlexecute.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/grouping/heldrows.h"
#include "lib/sql/execution/grouping/unionrow.h"
#include "lib/sql/execution/queryexecute.h"
#include "lib/sql/execution/resultalloc.h"

namespace {

using namespace ks::sql::execution;

// Narrower than testing for a negative code: DBC_NO_DATA must end a fetch loop too.
bool Succeeded(DBCRETURN code) {
    return code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO;
}

// Waits for the row by repeating the fetch, because a UNION collects its members' rows during
// execution and cannot hand a pending fetch to its caller. The code is removed before each retry
// so that it does not outlast the wait.
DBCRETURN Fetch(DBCHANDLE queue, PRUNUNIT unit, int type, DMQUERYPLAN_S* query) {
    DBCRETURN code = DMFetchS(queue, unit, type, query);
    while (code == DBC_STILL_EXECUTING) {
        DBCResetMsgCodeS(queue, DBC_STILL_EXECUTING);
        code = DMFetchS(queue, unit, type, query);
    }
    return code;
}

// The rows result of `query`, prepared for fetching; null on an error.
SQLRESULT_S* RowsResult(DBCHANDLE queue, SQLEXECUNIT_S& unit, DMQUERYPLAN_S* query) {
    SQLRESULT_S* result = NewResult(queue, unit, SQL_RESULT_ROWS);
    if (result == nullptr || query == nullptr) {
        // Without a query the result has no table; fetching from it gives no data.
        return result;
    }
    result->table = CreateResultTable(queue, unit.heap, *query);
    // The queue is asked because a failure while making the table shows there. The abandoned
    // result stays on the unit's heap and goes with it.
    return DBCGetMsgCodeS(queue) < 0 ? nullptr : result;
}

// Copies the list, numbered from 1, into a vector indexed from 0, so that the caller's loop does
// not depend on the list's current position, which ks_lssetpos moves.
std::vector<DMUNIONQUERY_S*> Members(KSLIST list) {
    std::vector<DMUNIONQUERY_S*> members;
    const int count = list != nullptr ? ks_lscount(list) : 0;
    for (int i = 1; i <= count; ++i) {
        members.push_back(static_cast<DMUNIONQUERY_S*>(ks_lssetpos(list, KS_LS_NUMBER, &i)));
    }
    return members;
}

// Runs one member to its end and passes each row on to `target`. It returns nothing: errors stay
// in the queue, where DMExecuteUnionS looks after each member.
void InsertMemberRows(DBCHANDLE queue, PRUNUNIT unit, KSLIST handles, DMQUERYPLAN_S* member,
                      DMQUERYPLAN_S* target, int all, ks::ImageSet& seen, RowKeeper* keeper) {
    if (DMExecuteQueryS(queue, unit, member, handles) < 0) {
        return;
    }
    for (DBCRETURN code = Fetch(queue, unit, DM_FETCH_FIRST, member); Succeeded(code);
         code = Fetch(queue, unit, DM_FETCH_NEXT, member)) {
        if (InsertUnionRow(queue, unit, member, target, all, seen, keeper) < 0) {
            return;
        }
    }
    // The normal end of a member must not remain as the code of the whole UNION. Only no data is
    // removed, so an error that ended the loop survives.
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
}

}  // namespace

// Prepares the query but fetches no row; the first row is read when the caller asks the result for
// it.
SQLRESULT_S* DMExecuteSelectS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit, DMSELECTPLAN_S* Plan) {
    if (ExecUnit == nullptr || Plan == nullptr) {
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQLRESULT_S*>(nullptr),
        [&]() -> SQLRESULT_S* {
            if (DMExecuteQueryS(hMsgQueue, ExecUnit->hrununit, Plan->query,
                                ExecUnit->table_handle_list) < 0) {
                return nullptr;
            }
            SQLRESULT_S* result = RowsResult(hMsgQueue, *ExecUnit, Plan->query);
            if (result != nullptr) {
                result->updatable = Plan->updatable;
            }
            return result;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

// Unlike SELECT, this reads all its members at once: their rows go into the plan's own query, or
// into memory through the keeper, and later fetches read the held rows before the table's.
SQLRESULT_S* DMExecuteUnionS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit, DMUNIONPLAN_S* Plan) {
    if (ExecUnit == nullptr || Plan == nullptr) {
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQLRESULT_S*>(nullptr),
        [&]() -> SQLRESULT_S* {
            PRUNUNIT unit = ExecUnit->hrununit;
            KSLIST handles = ExecUnit->table_handle_list;
            // The receiving query is executed before any member, since the members' rows are
            // inserted into it.
            if (DMExecuteQueryS(hMsgQueue, unit, Plan->query, handles) < 0) {
                return nullptr;
            }
            SQLRESULT_S* result = RowsResult(hMsgQueue, *ExecUnit, Plan->query);
            if (result == nullptr) {
                return nullptr;
            }
            std::optional<HeldRowKeeper> keeper;
            // The keeper is built on the result's table, so it needs both the plan's consent and a
            // table; otherwise InsertMemberRows gets a null keeper.
            if (MayKeepRows(*Plan->query) && result->table != nullptr) {
                keeper.emplace(unit, Plan->query, *result->table);
            }
            const std::vector<DMUNIONQUERY_S*> members = Members(Plan->querylist);
            const int last_distinct = LastDistinctUnionMember(Plan->querylist);
            // One set serves all members, so that a row can be compared with those of earlier
            // members and not just its own.
            ks::ImageSet seen;
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i] != nullptr) {
                    // Member numbers start at 1, hence the + 1. With three members and
                    // last_distinct 2, members 1 and 2 pass 0 and member 3 passes 1; with
                    // last_distinct 0 all of them pass 1.
                    const int all = static_cast<int>(i) + 1 <= last_distinct ? 0 : 1;
                    InsertMemberRows(hMsgQueue, unit, handles, members[i]->query, Plan->query, all,
                                     seen, keeper ? &*keeper : nullptr);
                }
                if (DBCGetMsgCodeS(hMsgQueue) < 0) {
                    return nullptr;
                }
            }
            // Handed over only after the last member, when the count is final: SQLFetchQueryRowS
            // uses it to tell where the table's rows begin.
            if (keeper) {
                result->held = keeper->Release();
            }
            return result;
        },
        ks::dbc::ReportTo(hMsgQueue));
}
