// IN tests over a subquery's rows: read per test, or searched in the values
// kept for the run unit.
#include "lib/sql/machine/subquery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/base/heap.h"
#include "lib/dbc/msgqueue.h"
#include "lib/dbc/value.h"

namespace ks::sql::machine {

void SubqueryPlan::Forget() {
    run_ = 0;
    tests_ = 0;
    keepable_ = true;
    kept_ = nullptr;
    order_ = nullptr;
    count_ = 0;
    integers_ = nullptr;
}

bool SubqueryPlan::Walk(DBCHANDLE q, PRUNUNIT unit, const DBCVALUE* value) {
    bool found = false;
    for (bool first = true; !found; first = false) {
        const DBCRETURN rc = Fetch(q, unit, first);
        if (rc < 0 || rc == DBC_NO_DATA) {
            break;
        }
        const DBCVALUE* row = FirstColumn(q, unit);
        found = value != nullptr && row != nullptr && DBCCompareS(q, value, row) == 0;
    }
    DBCResetMsgCodeS(q, DBC_NO_DATA);
    return found;
}

// Copies the rows' first values into the run unit's heap, sorted. Refused
// (the rows are then read per test) when a value is missing, when the
// values are not all of one type or NULL, or for a double that is not a
// number: the search needs one total order.
bool SubqueryPlan::Keep(DBCHANDLE q, PRUNUNIT unit) {
    std::vector<const DBCVALUE*> values;
    int type = DBC_VALUE_NULL;
    bool ok = true;
    for (bool first = true; ok; first = false) {
        const DBCRETURN rc = Fetch(q, unit, first);
        if (rc < 0 || rc == DBC_NO_DATA) {
            ok = rc == DBC_NO_DATA;
            break;
        }
        const DBCVALUE* row = FirstColumn(q, unit);
        const DBCVALUE* copy = row != nullptr ? DBCCopyValueS(q, unit->heap, row) : nullptr;
        ok = copy != nullptr &&
             (copy->type == DBC_VALUE_NULL || type == DBC_VALUE_NULL || copy->type == type);
        if (ok && copy->type != DBC_VALUE_NULL) {
            type = copy->type;
            ok = type != DBC_VALUE_NO_DATA &&
                 (type != DBC_VALUE_DOUBLE || !std::isnan(copy->data.f));
        }
        if (ok) {
            values.push_back(copy);
        }
    }
    DBCResetMsgCodeS(q, DBC_NO_DATA);
    if (!ok || DBCGetMsgCodeS(q) < 0) {
        return false;
    }
    if (!values.empty()) {
        auto** both = static_cast<const DBCVALUE**>(
            ks_hpalloc(unit->heap, 2 * values.size() * sizeof(const DBCVALUE*)));
        if (both == nullptr) {
            return false;
        }
        order_ = std::copy(values.begin(), values.end(), both);
        std::copy(values.begin(), values.end(), order_);
        std::sort(both, order_, [q](const DBCVALUE* a, const DBCVALUE* b) {
            return DBCCompareS(q, a, b) < 0;
        });
        kept_ = both;
    }
    count_ = values.size();
    return KeepIntegers(unit);
}

// The kept values as plain numbers, in the same order, when all of them are
// INTEGER (a NULL among them keeps the typed search, where NULL equals NULL).
bool SubqueryPlan::KeepIntegers(PRUNUNIT unit) {
    const DBCVALUE* const* begin = kept_;
    const DBCVALUE* const* end = begin + count_;
    if (count_ == 0 ||
        !std::all_of(begin, end, [](const DBCVALUE* v) { return v->type == DBC_VALUE_INTEGER; })) {
        return true;
    }
    auto* numbers =
        static_cast<std::int32_t*>(ks_hpalloc(unit->heap, count_ * sizeof(std::int32_t)));
    if (numbers == nullptr) {
        return false;
    }
    std::transform(begin, end, numbers, [](const DBCVALUE* v) { return v->data.i; });
    integers_ = numbers;
    return true;
}

void SubqueryPlan::Follow(PRUNUNIT unit) {
    if (unit->run != run_) {
        Forget();
        run_ = unit->run;
    }
}

bool SubqueryPlan::RowValues(DBCHANDLE q, PRUNUNIT unit, const DBCVALUE* const*& values,
                             std::size_t& count) {
    Follow(unit);
    if (tests_ < 2 && keepable_) {
        keepable_ = Keep(q, unit);
        // The tests that follow search what is kept.
        tests_ = 2;
    }
    values = order_;
    count = count_;
    return keepable_;
}

bool SubqueryPlan::Holds(DBCHANDLE q, PRUNUNIT unit, const DBCVALUE* value) {
    Follow(unit);
    if (++tests_ == 2 && keepable_) {
        keepable_ = Keep(q, unit);
    }
    if (tests_ < 2 || !keepable_) {
        return Walk(q, unit, value);
    }
    if (value == nullptr) {
        return false;
    }
    if (integers_ != nullptr && value->type == DBC_VALUE_INTEGER) {
        return std::binary_search(integers_, integers_ + count_, value->data.i);
    }
    const DBCVALUE* const* begin = kept_;
    const DBCVALUE* const* end = begin + count_;
    const DBCVALUE* const* at = std::lower_bound(
        begin, end, value,
        [q](const DBCVALUE* row, const DBCVALUE* v) { return DBCCompareS(q, row, v) < 0; });
    return at != end && DBCCompareS(q, value, *at) == 0;
}

}  // namespace ks::sql::machine
