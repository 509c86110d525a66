// SUBSTRING(column, start, length) over bytes of a key: a derived column.
#include "lib/datasrc/tables/dscodes.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

namespace {

bool IsFixedText(const DSCOLUMN_S& column) {
    return (column.sqltype == 1 || column.sqltype == 12 || column.sqltype == -1) &&
           column.nativetype == DS_NATIVE_TEXT && column.indicator == 0 && column.offset >= 0;
}

// Whether the record byte at `offset` lies in a component of a key.
bool InKey(const DSTABLE_S* definition, DBCLEN offset) {
    for (int k = 1; k <= definition->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(definition, k);
        for (int i = 1; key != nullptr && i <= key->components; ++i) {
            const DSCOMPONENT* part = DSComponentAt(key, i);
            // The end is exclusive: a part at offset 10 of length 4 holds bytes 10 to 13.
            if (part != nullptr && offset >= part->offset && offset < part->offset + part->length) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Operand Analysis::Substring(const DMFUNCTION_S& f, const Operand& text) const {
    Operand result;
    long long start = 0;
    long long length = 0;
    // Function has already returned for a null argument list; the count is tested first below, so
    // that args[1] and args[2] exist when read.
    const auto& args = *f.argumentlist;
    if (f.arguments != 3 || text.column == nullptr || !IsFixedText(*text.column) ||
        !GetIntegerValue(args[1], &start) || !GetIntegerValue(args[2], &length)) {
        return result;
    }
    // SUBSTRING(c, 3, 4) of an 8-byte column at offset 10 ends at 2 + 4 = 6, within the 8; its
    // first byte, 12, must lie in a key, while the bytes after it are not looked up.
    if (start < 1 || length < 1 || start - 1 + length > text.column->length ||
        !InKey(table->table, text.column->offset + static_cast<DBCLEN>(start) - 1)) {
        return result;
    }
    PDSCOLUMN_S derived =
        DeriveColumn(*text.column, static_cast<DBCLEN>(start - 1), static_cast<DBCLEN>(length));
    if (derived != nullptr) {
        derived->sqltype = 1;
        result.kind = kColumn;
        result.column = derived;
        // A NULL column makes its part NULL too; WithSubquery takes no key from a column marked
        // so.
        result.nullable_source = text.column->nullable != 0 || text.nullable_source;
    }
    return result;
}

}  // namespace ks::sql::planner
