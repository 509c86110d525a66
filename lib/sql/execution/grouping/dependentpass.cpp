// Filling a query's temporary table from its dependent plan.
#include "lib/sql/execution/grouping/dependentpass.h"

#include <cstdint>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/grouping/distinctorder.h"
#include "lib/sql/execution/grouping/emptytable.h"
#include "lib/sql/execution/grouping/setfunctiongroup.h"

namespace ks::sql::execution {
namespace {

// The next row of `plan`, asked again while the fetcher is still executing;
// with `passed`, rows the fetcher only counted are added there.
DBCRETURN Fetch(DBCHANDLE queue, PRUNUNIT unit, int orientation, DMQUERYPLAN_S* plan,
                std::int64_t* passed = nullptr) {
    DBCRETURN code = DBC_STILL_EXECUTING;
    while (code == DBC_STILL_EXECUTING) {
        code = passed != nullptr ? DMFetchCountingS(queue, unit, orientation, plan, *passed)
                                 : DMFetchS(queue, unit, orientation, plan);
    }
    return code;
}

bool HasRow(DBCRETURN code) {
    return code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO;
}

}  // namespace

DBCRETURN FillQueryPlanTable(DBCHANDLE queue, PRUNUNIT unit, DMQUERYPLAN_S* plan) {
    DMQUERYPLAN_S* source = plan->dependent;
    const PassTable table = QueryPlanTable(queue, unit, plan);
    if (source == nullptr || table.handle == nullptr ||
        DeleteQueryPlanTable(queue, unit, plan, table) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    const bool functions =
        plan->setfunctionlist != nullptr && ks_lscount(plan->setfunctionlist) > 0;
    const bool grouped = plan->group != nullptr || functions;
    // COUNT(*) alone is counted here and written once, not per row.
    const bool counting = functions && CountsRowsOnly(source, plan, table);
    NativeGroups groups(plan, !counting);
    KeyGroups(source, plan, table, groups);
    // Rows a counting fetch passed over without handing them out.
    std::int64_t passed = 0;
    std::int64_t* const passing = counting ? &passed : nullptr;
    DBCRETURN code = Fetch(queue, unit, DM_FETCH_FIRST, source, passing);
    if (code < 0) {
        return code;
    }
    if (functions && plan->group == nullptr) {
        // One row, rows or not: COUNT(*) over nothing is 0.
        if (InsertRow(queue, unit, source, plan, table, groups) < 0 ||
            FetchFirstQueryPlanRow(queue, table) < 0) {
            return DBCGetMsgCodeS(queue);
        }
    }
    std::int64_t counted = 0;
    ImageSet seen;
    DistinctValues distinct;
    while (HasRow(code)) {
        if (counting) {
            ++counted;
        } else {
            const DBCRETURN written =
                grouped ? SetFunctionGroupBy(queue, unit, source, plan, table, groups, distinct)
                        : DistinctOrderBy(queue, unit, source, plan, table, &seen);
            if (written < 0) {
                return written;
            }
        }
        code = Fetch(queue, unit, DM_FETCH_NEXT, source, passing);
    }
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    if (counting && DBCGetMsgCodeS(queue) >= 0) {
        AddCountedRows(queue, plan, table, counted + passed);
    } else if (grouped && DBCGetMsgCodeS(queue) >= 0) {
        groups.WriteBack(queue, table);
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution
