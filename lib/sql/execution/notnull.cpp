// Columns declared NOT NULL refuse NULL.
#include "lib/sql/execution/notnull.h"

#include <algorithm>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/msgqueue.h"

namespace ks::sql::execution {
namespace {

// Declared NOT NULL by its own definition; a column that takes its
// nullability from the catalog's default reads its empty value as 0 and is
// not refused.
bool DeclaredNotNull(const DSCOLUMN_S* column) {
    return column != nullptr && column->nullable == 0 && column->nulldefault == 0 &&
           column->offset != DS_RELATIVE_KEY_OFFSET;
}

bool RefuseNull(DBCHANDLE queue, const DSCOLUMN_S* column) {
    DBCRegisterMsgS(queue, "23000", 0, DBC_ERROR, "NULL in a column declared NOT NULL: ",
                    column->name != nullptr ? column->name : "");
    return false;
}

}  // namespace

bool PutColumnValue(DBCHANDLE queue, DBCHANDLE table, const DSTABLE_S* definition, int icolumn,
                    const DBCVALUE& value) {
    const DSCOLUMN_S* column = definition != nullptr ? DSColumnAt(definition, icolumn) : nullptr;
    if (value.type == DBC_VALUE_NULL && DeclaredNotNull(column)) {
        return RefuseNull(queue, column);
    }
    return DSPutDataS(queue, table, icolumn, &value, 1) >= 0;
}

bool CoversNotNullColumns(DBCHANDLE queue, const DSTABLE_S* definition,
                          const std::vector<const DMINSERTVALUE_S*>& values) {
    for (int i = 1; definition != nullptr && i <= definition->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(definition, i);
        const bool given = std::any_of(values.begin(), values.end(),
                                       [&](const DMINSERTVALUE_S* v) { return v->icolumn == i; });
        if (!given && DeclaredNotNull(column)) {
            return RefuseNull(queue, column);
        }
    }
    return true;
}

}  // namespace ks::sql::execution
