// IN tests over a subquery's rows: the rows' first values are read once per
// execution (at every test of a correlated subquery) and searched.
#include "lib/sql/machine/subquery.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "lib/base/heap.h"
#include "lib/dbc/msgqueue.h"
#include "lib/dbc/value.h"
#include "lib/dbc/value_access.h"

namespace ks::sql::machine {

namespace {

// The bytes that tell apart two character or binary values the comparison
// takes as equal ("AB" and "AB " with its trailing blank): a key may not.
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
        const int order = DBCCompareS(q, a, b);
        return order != 0 ? order : KeptBytes(*a).compare(KeptBytes(*b));
    }
    bool operator()(const DBCVALUE* a, const DBCVALUE* b) const { return Compare(a, b) < 0; }
};

// Sorts the values and drops repeats.
void SortDistinctKept(const KeptOrder& order, std::vector<const DBCVALUE*>& values) {
    std::sort(values.begin(), values.end(), order);
    values.erase(std::unique(values.begin(), values.end(),
                             [&](const DBCVALUE* a, const DBCVALUE* b) {
                                 return order.Compare(a, b) == 0;
                             }),
                 values.end());
}

}  // namespace

void SubqueryPlan::Forget() {
    run_ = 0;
    read_ = false;
    sorted_ = false;
    kept_ = nullptr;
    count_ = 0;
    integers_ = nullptr;
}

// Copies the rows' first values into the run unit's heap. While they are
// all of one type or NULL, and no double among them is not a number, they
// have one total order: they are kept sorted, each once. A value is not
// copied when it is among the values sorted so far, and the values are
// sorted again whenever as many have come since the last sort as it left,
// so those held never pass twice the distinct ones. Otherwise every value is
// kept in the rows' order and searched one by one.
bool SubqueryPlan::Keep(DBCHANDLE q, PRUNUNIT unit) {
    constexpr std::size_t kFirstSort = 64;
    const KeptOrder order{q};
    std::vector<const DBCVALUE*> values;
    std::size_t sorted = 0;
    int type = DBC_VALUE_NULL;
    bool sortable = true;
    for (bool first = true;; first = false) {
        const DBCRETURN rc = Fetch(q, unit, first);
        if (rc < 0 || rc == DBC_NO_DATA) {
            break;
        }
        const DBCVALUE* row = FirstColumn(q, unit);
        if (row == nullptr) {
            return false;
        }
        if (sortable && row->type != DBC_VALUE_NULL) {
            sortable = (type == DBC_VALUE_NULL || row->type == type) &&
                       row->type != DBC_VALUE_NO_DATA &&
                       (row->type != DBC_VALUE_DOUBLE || !std::isnan(row->data.f));
            type = row->type;
        }
        const auto sorted_end = values.begin() + static_cast<std::ptrdiff_t>(sorted);
        if (sortable) {
            const auto at = std::lower_bound(values.begin(), sorted_end, row, order);
            if (at != sorted_end && order.Compare(*at, row) == 0) {
                continue;
            }
        }
        const DBCVALUE* copy = DBCCopyValueS(q, unit->heap, row);
        if (copy == nullptr) {
            return false;
        }
        values.push_back(copy);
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
        auto** kept = static_cast<const DBCVALUE**>(
            ks_hpalloc(unit->heap, values.size() * sizeof(const DBCVALUE*)));
        if (kept == nullptr) {
            return false;
        }
        std::copy(values.begin(), values.end(), kept);
        kept_ = kept;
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
        if (!Keep(q, unit)) {
            kept_ = nullptr;
            count_ = 0;
            integers_ = nullptr;
            return false;
        }
    }
    return DBCGetMsgCodeS(q) >= 0;
}

bool SubqueryPlan::RowValues(DBCHANDLE q, PRUNUNIT unit, const DBCVALUE* const*& values,
                             std::size_t& count) {
    const bool read = Read(q, unit);
    values = kept_;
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
    const DBCVALUE* const* at = std::lower_bound(
        begin, end, value,
        [q](const DBCVALUE* row, const DBCVALUE* v) { return DBCCompareS(q, row, v) < 0; });
    return at != end && DBCCompareS(q, value, *at) == 0;
}

}  // namespace ks::sql::machine
