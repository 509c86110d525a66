// The temporary table a pass writes: the open handle in the run unit and
// the definition it was opened with.
#pragma once

#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

struct PassTable {
    DBCHANDLE handle = nullptr;
    const DSTABLE_S* definition = nullptr;
};

// The handle held in the run-unit cell at `offset`; null when the cell lies
// outside the data area or holds none.
DBCHANDLE HandleInCell(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset);
// The first table of `plan`, or null.
const DMBASETABLE_S* FirstTableOf(const DMQUERYPLAN_S* plan);
// The temporary table `plan` reads (the first of its tables); an internal
// error "HY000" when it is not open.
PassTable QueryPlanTable(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* plan);

// Calls `visit` with every element of `list` (which may be null), in order.
template <typename T, typename Visit>
void ForEachOf(KSLIST list, Visit visit) {
    const int count = list != nullptr ? ks_lscount(list) : 0;
    for (int i = 1; i <= count; ++i) {
        visit(static_cast<T*>(ks_lssetpos(list, KS_LS_NUMBER, &i)));
    }
}

}  // namespace ks::sql::execution
