// Results and result tables.
#include "lib/sql/execution/resultalloc.h"

#include <algorithm>

#include "lib/dbc/messages/dbcheap.h"

namespace ks::sql::execution {
namespace {

// Allocates results and result tables from the caller's heap and sets each item to its empty value
// before use. Nothing is released here, so whatever was allocated before a failure stays with the
// heap.
template <typename T>
T* NewZeroed(DBCHANDLE queue, KSHEAP heap, int count = 1) {
    auto* items = static_cast<T*>(DBCAllocS(queue, heap, sizeof(T) * count));
    if (items != nullptr) {
        std::fill(items, items + count, T{});
    }
    return items;
}

}  // namespace

SQLRESULT_S* NewResult(DBCHANDLE queue, SQLEXECUNIT_S& unit, int type) {
    auto* result = NewZeroed<SQLRESULT_S>(queue, unit.heap);
    if (result != nullptr) {
        result->type = type;
        result->state = SQL_RESULT_EXECUTED;
    }
    return result;
}

SQLRESULTTABLE_S* CreateResultTable(DBCHANDLE queue, KSHEAP heap, const DMQUERYPLAN_S& query) {
    const int columns = std::max(query.columns, 0);
    auto* table = NewZeroed<SQLRESULTTABLE_S>(queue, heap);
    // Each allocation is tried only if the one before it succeeded, so testing the last pointer
    // covers all three.
    auto* descriptions =
        table != nullptr ? NewZeroed<SQLRESCOLDESC_S*>(queue, heap, columns + 1) : nullptr;
    auto* values =
        descriptions != nullptr ? NewZeroed<DBCVALUE>(queue, heap, columns + 1) : nullptr;
    if (values == nullptr) {
        return nullptr;
    }
    // Columns count from 1: three columns take four entries, and entry 0 stays empty. The
    // descriptions point into the plan's columns, which must therefore outlive the table.
    for (int i = 1; i <= columns && query.columnarray != nullptr; ++i) {
        if (RESULTCOLUMN* column = query.columnarray[i]) {
            descriptions[i] = &column->base.desc;
        }
    }
    table->columns = columns;
    table->columnarray = descriptions;
    table->valuearray = values;
    return table;
}

}  // namespace ks::sql::execution
