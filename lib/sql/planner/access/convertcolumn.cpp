// CONVERT(column, BINARY | VARBINARY | LONGVARBINARY) of a text field: the
// field read as bytes, a derived column over the whole of it.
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

}  // namespace

// (A binary field pads its bytes with NULs, which a text value's trailing
// blanks cannot be told from once converted: it gives no key.)
bool HeldAsText(const DSCOLUMN_S& column) {
    return (column.sqltype == 1 || column.sqltype == 12 || column.sqltype == -1) &&
           column.nativetype == DS_NATIVE_TEXT && column.indicator == 0 && column.subtype == 0 &&
           column.offset >= 0 && column.length > 0;
}

Operand Analysis::Convert(const DMFUNCTION_S& f, const Operand& source) const {
    Operand result;
    const int target = f.arguments == 2 ? BinaryTarget((*f.argumentlist)[1]) : 0;
    // A text field, or one already read as binary.
    if (target == 0 || source.column == nullptr ||
        (source.kind != kDerived && !HeldAsText(*source.column))) {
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
    result.nullable_source = source.column->nullable != 0 || source.nullable_source;
    return result;
}

}  // namespace ks::sql::planner
