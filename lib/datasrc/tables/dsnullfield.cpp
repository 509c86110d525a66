// Whether a column's field can hold NULL, and columns marked to store NULL as their empty value.
#include "lib/datasrc/tables/dsnullfield.h"

#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/datatypes/value_types.h"

bool DSColumnHoldsNull(const DSCOLUMN_S& Column) {
    if (Column.indicator != 0 || Column.subtype != 0) {
        return true;
    }
    // A catalog reads every character column as text, whatever the format
    // its definition was made with.
    if (Column.sqltype == DBC_SQL_CHAR || Column.sqltype == DBC_SQL_VARCHAR ||
        Column.sqltype == DBC_SQL_LONGVARCHAR) {
        return true;
    }
    switch (Column.nativetype) {
        case DS_NATIVE_TEXT:
        case DS_NATIVE_CURRENCYSYMBOL:
        case DS_NATIVE_STRING:
        case DS_NATIVE_DATE:
        case DS_NATIVE_TIME:
        case DS_NATIVE_TIMESTAMP:
        case DS_NATIVE_NAMED_DATE:
        case DS_NATIVE_DATETIME:
        case DS_NATIVE_NAMED_TIME:
        case DS_NATIVE_CURRENCYRATE:
        case DS_NATIVE_UNCONVERTED:
        case 31:
        case 32:
        case DS_NATIVE_RAW:
        case DS_NATIVE_BTRIEVE_CURRENCY:
            return true;
        default:
            return false;
    }
}

void DSMarkEmptyForNull(DSCOLUMN_S& Column) {
    if (Column.nullable != 0 && Column.offset != DS_RELATIVE_KEY_OFFSET &&
        !DSColumnHoldsNull(Column)) {
        Column.nullable = 0;
        Column.emptyfornull = 1;
    }
}

void DSMarkEmptyForNullColumns(DSTABLE_S& Table) {
    for (int i = 1; i <= Table.columns; ++i) {
        PDSCOLUMN_S column = DSColumnAt(&Table, i);
        if (column != nullptr) {
            DSMarkEmptyForNull(*column);
        }
    }
}
