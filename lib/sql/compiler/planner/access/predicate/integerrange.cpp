// column BETWEEN a AND b over a binary integer whose key the file orders by
// its bytes (a D-ISAM or Micro Focus file: little-endian or signed bytes do
// not sort as the values do): when a and b are known at compile time and
// few integers lie between them, the range is the list of those integers,
// each positioned as an equal value, so that the key reads only the records
// the range returns instead of the whole file.
#include <algorithm>
#include <limits>

#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/sql/compiler/planner/access/analysis.h"
#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/machine/emitters.h"

namespace ks::sql::planner {
namespace {

// The most integers a range is listed as: each one a start of the file.
constexpr long long kMostListedIntegers = 10000;

bool IsBinaryInteger(const DSCOLUMN_S& column) {
    return (column.nativetype == DS_NATIVE_COMP4 || column.nativetype == DS_NATIVE_COMP5) &&
           column.indicator == 0 && column.subtype == 0 && column.offset >= 0 &&
           (column.length == 1 || column.length == 2 || column.length == 4);
}

// Whether a key of the table starts with the column as a component of its
// own, and no key orders it by value (there the range is read as one). Only
// a first component: a Micro Focus file's equal start on a negative later
// part of its key finds nothing.
bool KeyOrdersBytesOnly(const DSTABLE_S& table, const DSCOLUMN_S& column) {
    bool found = false;
    for (int k = 1; k <= table.keys; ++k) {
        const DSKEY_S* key = DSKeyAt(&table, k);
        if (key != nullptr && DSKeyOrdersColumnByValueS(&table, key, &column)) {
            return false;
        }
        const DSCOMPONENT* first = key != nullptr ? DSComponentAt(key, 1) : nullptr;
        found = found || (first != nullptr && first->offset == column.offset &&
                          first->length == column.length);
    }
    return found && !compiler::KeySortsAsValues(column);
}

}  // namespace

int Analysis::IntegerRange(const DMPREDICATE_S* node, PDSCOLUMN_S column, long long low,
                           long long high, KSLIST* list) const {
    if (table == nullptr || table->table == nullptr || column == nullptr ||
        !IsBinaryInteger(*column) || !KeyOrdersBytesOnly(*table->table, *column)) {
        return kUnrestricted;
    }
    // Only the integers the field can hold: no record holds another.
    const int bits = 8 * static_cast<int>(column->length);
    const long long least = -(1LL << (bits - 1));
    const long long most = (1LL << (bits - 1)) - 1;
    const long long first = std::max(std::min(low, high), least);
    const long long last = std::min(std::max(low, high), most);
    if (first > last || last - first >= kMostListedIntegers) {
        return kUnrestricted;
    }
    DMACCESSPREDICATE_S* p = AllocAccessPredicate(DM_PREDICATE_LIST, column, DM_REL_EQ, {});
    if (p == nullptr) {
        return kUnrestricted;
    }
    p->predicate = Recheck(node);
    p->data.list = c.List();
    for (long long v = first; v <= last; ++v) {
        auto* value = c.New<DBCVALUE>();
        auto* code = c.New<DBCLEN>();
        if (value == nullptr || code == nullptr) {
            return kUnrestricted;
        }
        value->type = DBC_VALUE_INTEGER;
        value->data.i = static_cast<decltype(value->data.i)>(v);
        const DBCEXECINTPTR pushed{.p = value};
        *code = SQLGeneratePushS(c.queue, c.code(), &pushed);
        Stop();
        c.Append(p->data.list, code);
    }
    *list = One({p});
    return *list != nullptr ? kSearchList : kUnrestricted;
}

}  // namespace ks::sql::planner
