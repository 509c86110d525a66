// Writing a query's current row into the record of a temporary table.
#include "lib/sql/execution/grouping/rowdata.h"

#include <algorithm>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/rowfetcher.h"

namespace ks::sql::execution {

// The result is either `value` itself or `scratch`, so both must live as long as it is used. The
// caller's value is never changed.
const DBCVALUE* StoredForm(const DBCVALUE* value, DBCVALUE& scratch) {
    if (value->type == DBC_VALUE_NO_DATA) {
        scratch = *value;
        scratch.type = DBC_VALUE_NULL;
        return &scratch;
    }
    // Negative zero compares equal to 0.0, so this catches both zeros; the assignment then drops
    // the sign bit that would make their bytes differ.
    if (value->type == DBC_VALUE_DOUBLE && value->data.f == 0.0) {
        scratch = *value;
        scratch.data.f = 0.0;
        return &scratch;
    }
    return value;
}

const DBCVALUE* ColumnValue(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* plan, int number,
                            DBCVALUE& scratch) {
    const RESULTCOLUMN* column = plan->columnarray != nullptr ? plan->columnarray[number] : nullptr;
    const DBCVALUE* value =
        column != nullptr ? DMGetResultValueS(queue, unit, &column->base) : nullptr;
    if (value == nullptr) {
        // An error already in the queue tells the real cause, so the general message is added only
        // when there is none.
        if (DBCGetMsgCodeS(queue) >= 0) {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "A result column has no value");
        }
        return nullptr;
    }
    return StoredForm(value, scratch);
}

namespace {

// Calls `visit` with the number of every column of `table` filled from
// `source` whose column of `target` is `wanted`, until it answers false.
template <typename Visit>
void EachWantedColumn(const DMQUERYPLAN_S* source, const DMQUERYPLAN_S* target,
                      const PassTable& table, bool (*wanted)(const RESULTCOLUMN* own),
                      Visit visit) {
    // Stops at the shorter of the two: a source of 3 columns and 2 extra ones, written to a table
    // of 4, fills columns 1 to 4.
    const int columns = std::min(source->columns + source->extracolumns, table.definition->columns);
    for (int i = 1; i <= columns; ++i) {
        // Past the target's columns `own` is null, so every `wanted` function has to accept null.
        const RESULTCOLUMN* own =
            i <= target->columns + target->extracolumns ? DMQueryColumnAt(target, i) : nullptr;
        if (wanted(own) && !visit(i)) {
            return;
        }
    }
}

}  // namespace

DBCRETURN PutSourceColumns(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                           const DMQUERYPLAN_S* target, const PassTable& table,
                           bool (*wanted)(const RESULTCOLUMN* own)) {
    EachWantedColumn(source, target, table, wanted, [&](int i) {
        DBCVALUE scratch{};
        const DBCVALUE* value = ColumnValue(queue, unit, source, i, scratch);
        // A failed value or put answers false and ends the walk, leaving the later columns
        // untouched; the error is reported through the queue.
        return value != nullptr && DSPutDataS(queue, table.handle, i, value, 1) >= 0;
    });
    return DBCGetMsgCodeS(queue);
}

// Walks the same columns as PutSourceColumns but evaluates no value, so it can be asked before any
// row is read. The first match settles it.
bool AnySourceColumn(const DMQUERYPLAN_S* source, const DMQUERYPLAN_S* target,
                     const PassTable& table, bool (*wanted)(const RESULTCOLUMN* own)) {
    bool any = false;
    EachWantedColumn(source, target, table, wanted, [&](int) {
        any = true;
        return false;
    });
    return any;
}

DBCRETURN PutRowData(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                     const DMQUERYPLAN_S* target, const PassTable& table) {
    // The buffer still holds the previous record; without clearing it, the skipped set function
    // columns would carry old values into the new row.
    if (DSSetRowS(queue, table.handle, 4, 0) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    return PutSourceColumns(queue, unit, source, target, table, [](const RESULTCOLUMN* own) {
        // Columns with no counterpart in the target are copied too. InsertRow fills the ones
        // skipped here with start values.
        return own == nullptr || own->base.source != DM_SOURCE_SET_FUNCTION;
    });
}

}  // namespace ks::sql::execution
