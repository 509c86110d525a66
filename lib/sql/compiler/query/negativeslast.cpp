// Keys over signed big-endian integers that the file orders by their bytes.
#include "lib/datasrc/tables/dscodes.h"
#include "lib/sql/compiler/query/querycompile.h"

namespace ks::sql::compiler {

bool KeySortsNegativesLast(const DSTABLE_S& table, const DSKEY_S& key, const DSCOLUMN_S& column) {
    const DSCOMPONENT* first = DSComponentAt(&key, 1);
    // Offset and length must both match, so a key whose first component covers only part of the
    // column, or runs on past it, is refused.
    if (first == nullptr || first->offset != column.offset || first->length != column.length ||
        column.nativetype != DS_NATIVE_COMP4 || column.indicator != 0 || column.subtype != 0 ||
        column.offset < 0 || column.indexsort != 0 ||
        (column.length != 1 && column.length != 2 && column.length != 4)) {
        return false;
    }
    // A key that already orders the column by value needs no split at zero.
    return !DSKeyOrdersColumnByValueS(&table, &key, &column);
}

}  // namespace ks::sql::compiler
