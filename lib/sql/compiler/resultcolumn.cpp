// Result-column descriptions from descriptors and back, and the merge of
// the columns of a UNION.
#include <algorithm>

#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/compiler/resultcolumn.h"

namespace {

bool IsBinarySql(int t) {
    return t == DBC_SQL_BINARY || t == DBC_SQL_VARBINARY || t == DBC_SQL_LONGVARBINARY;
}
bool IsCharSql(int t) {
    return t == DBC_SQL_CHAR || t == DBC_SQL_VARCHAR || t == DBC_SQL_LONGVARCHAR;
}
// Decimal and approximate types form one group because GetUnionColumn merges any two of them into
// DOUBLE.
bool IsApproximateOrDecimalSql(int t) {
    return t == DBC_SQL_NUMERIC || t == DBC_SQL_DECIMAL || t == DBC_SQL_FLOAT ||
           t == DBC_SQL_REAL || t == DBC_SQL_DOUBLE;
}
bool IsIntegerSql(int t) {
    return t == DBC_SQL_BIT || t == DBC_SQL_TINYINT || t == DBC_SQL_INTEGER ||
           t == DBC_SQL_SMALLINT;
}
bool IsDateSql(int t) {
    return t == DBC_SQL_DATE || t == DBC_SQL_TYPE_DATE;
}
bool IsTimeSql(int t) {
    return t == DBC_SQL_TIME || t == DBC_SQL_TYPE_TIME;
}
bool IsTimestampSql(int t) {
    return t == DBC_SQL_TIMESTAMP || t == DBC_SQL_TYPE_TIMESTAMP;
}

// Display width of a value of the description.
DBCLEN DisplayWidth(const SQL_TYPE_DESC& y) {
    if (IsIntegerSql(y.sqltype)) {
        // The longest 32-bit integer text, -2147483648, has 11 characters and fits.
        return 12;
    }
    if (IsBinarySql(y.sqltype)) {
        // Two characters for each byte: a BINARY of length 10 counts as 20 wide.
        return 2 * y.length;
    }
    if (IsCharSql(y.sqltype)) {
        return y.length;
    }
    if (IsDateSql(y.sqltype)) {
        return 10;
    }
    if (IsTimeSql(y.sqltype)) {
        return 8;
    }
    if (IsTimestampSql(y.sqltype)) {
        return 25;
    }
    // Decimal and approximate types end here, as does any type the tests above do not know.
    return 20;
}

// Clears the scale each time, so a caller that needs one sets it afterwards. Nullability is left
// as it was.
void SetSql(SQL_TYPE_DESC* type, int sqltype, DBCLEN length, DBCLEN precision) {
    type->sqltype = sqltype;
    type->length = length;
    type->precision = precision;
    type->scale = 0;
}

void SetVarchar(SQL_TYPE_DESC* type, DBCLEN length) {
    SetSql(type, DBC_SQL_VARCHAR, length, length);
}

}  // namespace

void SetResultColumnType(RESULTCOLUMN* Column, const DESCRIPTOR* Descriptor) {
    Column->descriptor = *Descriptor;
    Column->valuelength = GetColumnValueLength(Descriptor);
    int sqltype = GetDescriptorSqlType(Descriptor);
    // The SQL description keeps what it held before, nullability included.
    if (sqltype == 0) {
        return;
    }
    SQL_TYPE_DESC* type = &Column->base.desc.type;
    DBCLEN p = Descriptor->precision;
    switch (Descriptor->type) {
        case DM_DESC_DATE:
        case DM_DESC_TYPE_DATE:
            SetSql(type, sqltype, 6, 10);
            break;
        case DM_DESC_TIME:
        case DM_DESC_TYPE_TIME:
            SetSql(type, sqltype, 6, 8);
            break;
        case DM_DESC_TIMESTAMP:
        case DM_DESC_TYPE_TIMESTAMP:
            SetSql(type, sqltype, 16, 19);
            break;
        case DM_DESC_BIT:
        case DM_DESC_TINYINT:
        case DM_DESC_SMALLINT:
        case DM_DESC_INTEGER:
        case DM_DESC_REAL:
        case DM_DESC_FLOAT:
        case DM_DESC_DOUBLE:
            // The precision comes from a fresh descriptor of the same type, not from the one
            // passed in, so a precision set on the expression does not show in the description.
            SetSql(type, sqltype, GetColumnValueLength(Descriptor),
                   ks::sql::compiler::MakeDescriptor(Descriptor->type).precision);
            break;
        default:  // character, binary, decimal, numeric
            // Length and precision are the same number here: a VARCHAR of precision 30 is
            // described as length 30, precision 30.
            SetSql(type, sqltype, p, p);
            break;
    }
    // Has to follow the switch, since SetSql has just set the scale to 0.
    if (sqltype == DBC_SQL_DECIMAL || sqltype == DBC_SQL_NUMERIC) {
        // A decimal column keeps its places: scale 0 would drop the fraction
        // of every value a client binds.
        type->scale = Descriptor->scale;
    }
    type->nullable = Descriptor->nullable;
}

DESCRIPTOR GetResultColumnType(const RESULTCOLUMN* Column) {
    const SQL_TYPE_DESC& type = Column->base.desc.type;
    bool keeps_scale = type.sqltype == DBC_SQL_NUMERIC || type.sqltype == DBC_SQL_DECIMAL;
    // For other types the stored scale is ignored, whatever it holds.
    return GetColumnType(type.sqltype, type.precision, keeps_scale ? type.scale : 0, type.nullable);
}

// The class of X picks the rule. Within one class the type is kept or widened; across classes X
// becomes a VARCHAR wide enough for the text of both, except that a character X keeps its own type
// and only grows. X is changed in place, so a third member is merged into the result of the first
// two.
void GetUnionColumn(RESULTCOLUMN* X, const RESULTCOLUMN* Y) {
    SQL_TYPE_DESC* x = &X->base.desc.type;
    const SQL_TYPE_DESC& y = Y->base.desc.type;
    DBCLEN w = DisplayWidth(y);
    int nullable = GetNullable(x->nullable, y.nullable);
    if (IsBinarySql(x->sqltype)) {
        if (IsBinarySql(y.sqltype)) {
            DBCLEN length = std::max(x->length, y.length);
            SetSql(x, x->sqltype, length, length);
        } else {
            // The binary side counts two characters for each byte: BINARY of length 10 with an
            // INTEGER gives max(20, 12), a VARCHAR of 20.
            SetVarchar(x, std::max(2 * x->length, w));
        }
    } else if (IsCharSql(x->sqltype)) {
        // Any Y fits a character column once it is wide enough: CHAR of length 5 with a DATE gives
        // CHAR of length max(5, 10) = 10.
        DBCLEN length = std::max(x->length, w);
        SetSql(x, x->sqltype, length, length);
    } else if (IsApproximateOrDecimalSql(x->sqltype)) {
        if (IsApproximateOrDecimalSql(y.sqltype)) {
            // Applies even when both sides are the same type: two DECIMAL columns merge into a
            // DOUBLE, and their scales are not compared.
            SetSql(x, DBC_SQL_DOUBLE, 8, 15);
        } else {
            SetVarchar(x, std::max<DBCLEN>(20, w));
        }
    } else if (IsDateSql(x->sqltype)) {
        // Two dates need no change; a date with an INTEGER becomes a VARCHAR of max(10, 12) = 12.
        if (!IsDateSql(y.sqltype)) {
            SetVarchar(x, std::max<DBCLEN>(10, w));
        }
    } else if (IsTimeSql(x->sqltype)) {
        if (!IsTimeSql(y.sqltype)) {
            SetVarchar(x, std::max<DBCLEN>(8, w));
        }
    } else if (IsTimestampSql(x->sqltype)) {
        if (!IsTimestampSql(y.sqltype)) {
            SetVarchar(x, std::max<DBCLEN>(25, w));
        }
    } else if (IsIntegerSql(x->sqltype)) {
        if (IsIntegerSql(y.sqltype)) {
            // Also widens two equal small types: SMALLINT with SMALLINT is described as INTEGER.
            SetSql(x, DBC_SQL_INTEGER, 4, 10);
        } else {
            SetVarchar(x, std::max<DBCLEN>(12, w));
        }
    }
    x->nullable = nullable;
    // The order counts: the descriptor is rebuilt from the merged description, and the value
    // length is then taken from that descriptor. Skipping either would leave the sizes of the
    // first member in place.
    X->descriptor = GetResultColumnType(X);
    X->valuelength = GetColumnValueLength(&X->descriptor);
}
