// Writing the rows of UNION members.
#include "lib/sql/execution/grouping/unionrow.h"

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/grouping/distinctorder.h"

namespace ks::sql::execution {

// Writes a union member's current row into the union's table and works out up to which member
// duplicates must go. An `all` of 0 becomes the request for a distinct row, checked with the
// target's distinct key and `seen`.
DBCRETURN InsertUnionRow(DBCHANDLE queue, PRUNUNIT unit, DMQUERYPLAN_S* source,
                         DMQUERYPLAN_S* target, int all, ImageSet& seen, RowKeeper* keeper) {
    const PassTable table = QueryPlanTable(queue, unit, target);
    if (table.handle == nullptr || source == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    return WriteQueryRow(queue, unit, source, target, table, all == 0, target->distinctkey, &seen,
                         keeper);
}

int LastDistinctUnionMember(KSLIST querylist) {
    int last_distinct = 0;
    int number = 0;
    ForEachOf<DMUNIONQUERY_S>(querylist, [&](DMUNIONQUERY_S* entry) {
        ++number;
        // The first member's flag says nothing: no UNION joins it.
        if (number > 1 && entry != nullptr && entry->all == 0) {
            // A later match overwrites an earlier one: A UNION B UNION ALL C UNION D ALL-joined to
            // E gives 2, then 4.
            last_distinct = number;
        }
    });
    return last_distinct;
}

}  // namespace ks::sql::execution
