// IN tests over a subquery's rows: the rows' first values are read once per
// execution (at every test of a correlated subquery) and searched.
#include "lib/sql/machine/subquery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/values/value_access.h"

namespace ks::sql::machine {

namespace {

// The bytes that tell apart two character or binary values the comparison
// takes as equal (by its collation): a key may not.
std::string_view KeptBytes(const DBCVALUE& v) {
    if (v.type == DBC_VALUE_CHAR) {
        return ks::dbc::CharsOf(v);
    }
    return v.type == DBC_VALUE_BINARY ? ks::dbc::BytesOf(v) : std::string_view{};
}

// The kept values' total order: by the comparison, then by their bytes, so
// that only values alike in every byte lie side by side as equals.
struct KeptOrder {
    DBCHANDLE q;
    int Compare(const DBCVALUE* a, const DBCVALUE* b) const {
        if (a->type == DBC_VALUE_INTEGER && b->type == DBC_VALUE_INTEGER) {
            return ks::dbc::Order(a->data.i, b->data.i);
        }
        const int order = DBCCompareS(q, a, b);
        return order != 0 ? order : KeptBytes(*a).compare(KeptBytes(*b));
    }
};

constexpr double kLeastInteger = std::numeric_limits<std::int32_t>::min();
constexpr double kGreatestInteger = std::numeric_limits<std::int32_t>::max();

// A kept copy and the number of the row that gave it.
struct KeptValue {
    const DBCVALUE* value;
    std::size_t row;
};

// Sorts the values and keeps of equal ones the first row's, releasing the
// others.
void SortDistinctKept(const KeptOrder& order, std::vector<KeptValue>& values) {
    const auto before = [&](const KeptValue& a, const KeptValue& b) {
        const int by_value = order.Compare(a.value, b.value);
        return by_value != 0 ? by_value < 0 : a.row < b.row;
    };
    // Rows that give their values in order (a key read) are sorted already;
    // no two values are equivalent (the rows differ), so a sort would leave
    // them as they are.
    if (!std::is_sorted(values.begin(), values.end(), before)) {
        std::sort(values.begin(), values.end(), before);
    }
    auto kept = values.begin();
    for (auto v = values.begin(); v != values.end(); ++v) {
        if (v != values.begin() && order.Compare((kept - 1)->value, v->value) == 0) {
            ks::dbc::FreeValue(const_cast<DBCVALUE*>(v->value));
        } else {
            *kept++ = *v;
        }
    }
    values.erase(kept, values.end());
}

}  // namespace

void SubqueryPlan::Forget() {
    run_ = 0;
    read_ = false;
    kept_ok_ = false;
    sorted_ = false;
    kept_ = nullptr;
    order_ = nullptr;
    count_ = 0;
    integers_ = nullptr;
}

// Copies the rows' first values into the run unit's heap. While they are
// all of one type or NULL, and no double among them is not a number, they
// have one total order: they are kept sorted, each once, and also in the
// order the rows first gave them. A value among those sorted so far is not
// copied, and the copies are sorted again (repeats released) whenever as
// many have come since the last sort as it left, so that the copies held
// never pass twice the distinct values (and a few more). Otherwise every
// value is kept in the rows' order and searched one by one.
bool SubqueryPlan::Keep(DBCHANDLE q, PRUNUNIT unit) {
    constexpr std::size_t kFirstSort = 64;
    const KeptOrder order{q};
    std::vector<KeptValue> values;  // sorted up to `sorted`, then as they came
    std::size_t sorted = 0;
    int type = DBC_VALUE_NULL;
    bool sortable = true;
    auto below = [&](const KeptValue& kept, const DBCVALUE* v) {
        return order.Compare(kept.value, v) < 0;
    };
    for (std::size_t row = 0;; ++row) {
        const DBCRETURN rc = Fetch(q, unit, row == 0);
        if (rc < 0 || rc == DBC_NO_DATA) {
            break;
        }
        const DBCVALUE* value = FirstColumn(q, unit);
        if (value == nullptr) {
            return false;
        }
        if (sortable && value->type != DBC_VALUE_NULL) {
            sortable = (type == DBC_VALUE_NULL || value->type == type) &&
                       value->type != DBC_VALUE_NO_DATA &&
                       (value->type != DBC_VALUE_DOUBLE || !std::isnan(value->data.f));
            type = value->type;
        }
        const auto sorted_end = values.begin() + static_cast<std::ptrdiff_t>(sorted);
        if (sortable) {
            const auto at = std::lower_bound(values.begin(), sorted_end, value, below);
            if (at != sorted_end && order.Compare(at->value, value) == 0) {
                continue;
            }
        }
        const DBCVALUE* copy = DBCCopyValueS(q, unit->heap, value);
        if (copy == nullptr) {
            return false;
        }
        values.push_back({copy, row});
        if (sortable && values.size() - sorted >= std::max(sorted, kFirstSort)) {
            SortDistinctKept(order, values);
            sorted = values.size();
        }
    }
    DBCResetMsgCodeS(q, DBC_NO_DATA);
    if (DBCGetMsgCodeS(q) < 0) {
        return false;
    }
    if (sortable) {
        SortDistinctKept(order, values);
    }
    if (!values.empty()) {
        auto** both = static_cast<const DBCVALUE**>(
            ks_hpalloc(unit->heap, 2 * values.size() * sizeof(const DBCVALUE*)));
        if (both == nullptr) {
            return false;
        }
        auto value_of = [](const KeptValue& kept) { return kept.value; };
        order_ = std::transform(values.begin(), values.end(), both, value_of);
        std::sort(values.begin(), values.end(),
                  [](const KeptValue& a, const KeptValue& b) { return a.row < b.row; });
        std::transform(values.begin(), values.end(), order_, value_of);
        kept_ = both;
    }
    count_ = values.size();
    sorted_ = sortable;
    return !sortable || KeepIntegers(unit);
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

bool SubqueryPlan::Read(DBCHANDLE q, PRUNUNIT unit) {
    if (unit->run != run_) {
        Forget();
        run_ = unit->run;
    }
    if (!read_) {
        read_ = true;
        kept_ok_ = Keep(q, unit);
        if (!kept_ok_) {
            kept_ = nullptr;
            order_ = nullptr;
            count_ = 0;
            integers_ = nullptr;
        }
    }
    return kept_ok_;
}

bool SubqueryPlan::RowValues(DBCHANDLE q, PRUNUNIT unit, const DBCVALUE* const*& values,
                             std::size_t& count) {
    const bool read = Read(q, unit);
    values = order_;
    count = count_;
    return read;
}

bool SubqueryPlan::Holds(DBCHANDLE q, PRUNUNIT unit, const DBCVALUE* value) {
    if (!Read(q, unit) || value == nullptr) {
        return false;
    }
    const DBCVALUE* const* begin = kept_;
    const DBCVALUE* const* end = begin + count_;
    if (!sorted_) {
        return std::any_of(begin, end,
                           [&](const DBCVALUE* row) { return DBCCompareS(q, value, row) == 0; });
    }
    if (integers_ != nullptr && value->type == DBC_VALUE_INTEGER) {
        return std::binary_search(integers_, integers_ + count_, value->data.i);
    }
    // A double equals an INTEGER only when it is that whole number (the
    // comparison is exact): one that is not whole or lies past an INTEGER
    // equals none. One that is not a number takes the typed search.
    if (integers_ != nullptr && value->type == DBC_VALUE_DOUBLE && !std::isnan(value->data.f)) {
        const double d = value->data.f;
        if (d < kLeastInteger || d > kGreatestInteger || std::trunc(d) != d) {
            return false;
        }
        return std::binary_search(integers_, integers_ + count_, static_cast<std::int32_t>(d));
    }
    const DBCVALUE* const* at = std::lower_bound(
        begin, end, value,
        [q](const DBCVALUE* row, const DBCVALUE* v) { return DBCCompareS(q, row, v) < 0; });
    return at != end && DBCCompareS(q, value, *at) == 0;
}

}  // namespace ks::sql::machine
