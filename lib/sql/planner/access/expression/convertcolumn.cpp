// CONVERT(column, BINARY | VARBINARY | LONGVARBINARY): the column's field
// read as bytes, a derived column over the whole of it.
#include "lib/datasrc/tables/dscodes.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

namespace {

// The SQL type of CONVERT's binary targets (by the data type keyword's
// number), else 0.
int BinaryTarget(const DMEXPRESSION_S* type) {
    if (type == nullptr || type->type != DM_EXPR_DATATYPE) {
        return 0;
    }
    switch (type->data.datatype) {
        case 1:  // SQL_BINARY
            return -2;
        case 18:  // SQL_VARBINARY
            return -3;
        case 20:  // SQL_LONGVARBINARY
            return -4;
        default:
            return 0;
    }
}

bool IsText(int sqltype) {
    return sqltype == 1 || sqltype == 12 || sqltype == -1;
}

bool IsBinary(int sqltype) {
    return sqltype == -2 || sqltype == -3 || sqltype == -4;
}

// Whether the field holds the column's value byte for byte: text as text,
// bytes as bytes, without an indicator byte or a date read from it.
bool HeldAsBytes(const DSCOLUMN_S& column) {
    const bool text = IsText(column.sqltype) && column.nativetype == DS_NATIVE_TEXT;
    const bool bytes = IsBinary(column.sqltype) && column.nativetype == DS_NATIVE_BYTES;
    return (text || bytes) && column.indicator == 0 && column.subtype == 0 && column.offset >= 0 &&
           column.length > 0;
}

}  // namespace

Operand Analysis::Convert(const DMFUNCTION_S& f, const Operand& source) const {
    Operand result;
    const int target = f.arguments == 2 ? BinaryTarget((*f.argumentlist)[1]) : 0;
    if (target == 0 || source.column == nullptr || !HeldAsBytes(*source.column)) {
        return result;
    }
    PDSCOLUMN_S derived = DeriveColumn(*source.column, 0, source.column->length);
    if (derived == nullptr) {
        return result;
    }
    derived->sqltype = target;
    derived->nativetype = DS_NATIVE_BYTES;
    derived->precision = source.column->length;
    derived->scale = 0;
    result.kind = kDerived;
    result.column = derived;
    result.overtext = source.kind == kDerived ? source.overtext : IsText(source.column->sqltype);
    return result;
}

}  // namespace ks::sql::planner
