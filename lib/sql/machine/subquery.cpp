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

// The kept values' total order: by the comparison's, then by
// their bytes, so that only values alike in every byte lie side by side as
// equals.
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

// The copies of the rows' values while they are read, by place: a copy
// released as a repeat leaves its place to the next one. Held in a vector,
// they cost no allocation each (only their characters or bytes do).
class KeptCopies {
  public:
    KeptCopies(DBCHANDLE q, KSHEAP heap) : q_(q), heap_(heap) {}
    // The place of a copy of `value`; false when memory runs out.
    bool Add(const DBCVALUE& value, std::size_t& place) {
        DBCVALUE copy;
        if (!ks::dbc::CopyValueInto(q_, heap_, value, copy)) {
            return false;
        }
        if (spare_.empty()) {
            place = copies_.size();
            copies_.push_back(copy);
        } else {
            place = spare_.back();
            spare_.pop_back();
            copies_[place] = copy;
        }
        return true;
    }
    void Release(std::size_t place) {
        ks::dbc::FreeValueBytes(copies_[place]);
        spare_.push_back(place);
    }
    const DBCVALUE* At(std::size_t place) const { return &copies_[place]; }

  private:
    DBCHANDLE q_;
    KSHEAP heap_;
    std::vector<DBCVALUE> copies_;
    std::vector<std::size_t> spare_;
};

// A kept copy's place and the number of the row that gave it.
struct KeptValue {
    std::size_t place;
    std::size_t row;
};

// Sorts the values and keeps of equal ones the first row's, releasing the
// others.
void SortDistinctKept(const KeptOrder& order, KeptCopies& copies, std::vector<KeptValue>& values) {
    const auto compare = [&](const KeptValue& a, const KeptValue& b) {
        return order.Compare(copies.At(a.place), copies.At(b.place));
    };
    const auto before = [&](const KeptValue& a, const KeptValue& b) {
        const int by_value = compare(a, b);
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
        if (v != values.begin() && compare(*(kept - 1), *v) == 0) {
            copies.Release(v->place);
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
// value is kept in the rows' order and searched one by one. The values kept
// go to one block of the heap with the two orders of their addresses.
bool SubqueryPlan::Keep(DBCHANDLE q, PRUNUNIT unit) {
    constexpr std::size_t kFirstSort = 64;
    const KeptOrder order{q};
    KeptCopies copies(q, unit->heap);
    std::vector<KeptValue> values;  // sorted up to `sorted`, then as they came
    std::size_t sorted = 0;
    int type = DBC_VALUE_NULL;
    bool sortable = true;
    auto below = [&](const KeptValue& kept, const DBCVALUE* v) {
        return order.Compare(copies.At(kept.place), v) < 0;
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
        // A value above the greatest sorted one needs no search; while none
        // came out of order (rows read by a key give their values in order)
        // it leaves the values sorted, each once.
        const auto sorted_end = values.begin() + static_cast<std::ptrdiff_t>(sorted);
        bool in_order = false;
        if (sortable && (sorted == 0 || below(*(sorted_end - 1), value))) {
            in_order = sorted == values.size();
        } else if (sortable) {
            const auto at = std::lower_bound(values.begin(), sorted_end, value, below);
            if (order.Compare(copies.At(at->place), value) == 0) {
                continue;
            }
        }
        std::size_t place = 0;
        if (!copies.Add(*value, place)) {
            return false;
        }
        values.push_back({place, row});
        if (in_order) {
            sorted = values.size();
        } else if (sortable && values.size() - sorted >= std::max(sorted, kFirstSort)) {
            SortDistinctKept(order, copies, values);
            sorted = values.size();
        }
    }
    DBCResetMsgCodeS(q, DBC_NO_DATA);
    if (DBCGetMsgCodeS(q) < 0) {
        return false;
    }
    if (sortable && sorted != values.size()) {
        SortDistinctKept(order, copies, values);
    }
    if (!values.empty()) {
        const std::size_t n = values.size();
        void* block = ks_hpalloc(unit->heap, n * (sizeof(DBCVALUE) + 2 * sizeof(const DBCVALUE*)));
        if (block == nullptr) {
            return false;
        }
        auto* kept = static_cast<DBCVALUE*>(block);
        auto** both = reinterpret_cast<const DBCVALUE**>(kept + n);
        for (std::size_t i = 0; i < n; ++i) {
            kept[i] = *copies.At(values[i].place);
            both[i] = &kept[i];
            values[i].place = i;
        }
        const auto by_row = [](const KeptValue& a, const KeptValue& b) { return a.row < b.row; };
        if (!std::is_sorted(values.begin(), values.end(), by_row)) {
            std::sort(values.begin(), values.end(), by_row);
        }
        order_ = both + n;
        std::transform(values.begin(), values.end(), order_,
                       [&](const KeptValue& v) { return both[v.place]; });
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
