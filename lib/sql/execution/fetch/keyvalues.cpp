// Key values of a key plan: the predicate chosen for each key component,
// the values computed and written into the record buffer, and the tests of
// the record read against them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/values/value_access.h"
#include "lib/sql/execution/fetch/keyscan.h"
#include "lib/sql/execution/fetch/lentqueue.h"
#include "lib/sql/execution/fetch/predicatestate.h"
#include "lib/sql/execution/fetch/rowfetcher.h"

namespace ks::sql::execution {

namespace {

// Relation code "<>", which never positions a key.
constexpr int kNotEqual = 2;
// A comparison that cannot be made.
constexpr int kIncomparable = -2;

DMACCESSPREDICATE_S* FirstOf(KSLIST list) {
    return list != nullptr && list->first != nullptr
               ? static_cast<DMACCESSPREDICATE_S*>(list->first->element)
               : nullptr;
}

bool IsLowerBound(int relation) {
    return relation == DM_REL_GT || relation == DM_REL_GE;
}

// Whether the relation holds for the comparison result `c`.
bool Holds(int relation, int c) {
    switch (relation) {
        case DM_REL_EQ:
            return c == 0;
        case kNotEqual:
            return c != 0;
        case DM_REL_LT:
            return c == -1;
        case DM_REL_LE:
            return c == -1 || c == 0;
        case DM_REL_GT:
            return c == 1;
        case DM_REL_GE:
            return c == 1 || c == 0;
        case DM_REL_GENERIC:
            // A relation computed at run time that restricts nothing.
            return true;
        default:
            return false;
    }
}

bool IsText(int sqltype) {
    return sqltype == 1 || sqltype == 12 || sqltype == -1 || sqltype == -8 || sqltype == -9 ||
           sqltype == -10;
}

bool IsExactNumber(int sqltype) {
    return sqltype == 4 || sqltype == 5 || sqltype == -6 || sqltype == -5 || sqltype == 2 ||
           sqltype == 3;
}

// Whether a value the field took is kept without rounding: a whole number in
// a field of exact numbers, text no longer than the field.
bool HeldExactly(const DSCOLUMN_S& column, const DBCVALUE& value) {
    if (value.type == DBC_VALUE_INTEGER) {
        return IsExactNumber(column.sqltype);
    }
    if (value.type == DBC_VALUE_CHAR && IsText(column.sqltype)) {
        return DBCStrLenS(value.data.string.data, value.data.string.length) <= column.length;
    }
    return false;
}

}  // namespace

KeyComponents::KeyComponents(KSLIST list) {
    for (auto* node = list != nullptr ? list->first : nullptr; node != nullptr; node = node->next) {
        auto* component = static_cast<DMKEYVALUECANDIDATES_S*>(node->element);
        if (size_ < kInline) {
            inline_[size_] = component;
        } else {
            if (size_ == kInline) {
                more_.assign(inline_.begin(), inline_.end());
            }
            more_.push_back(component);
        }
        ++size_;
    }
}

KeyScan::KeyScan(DBCHANDLE queue, PRUNUNIT unit, DBCHANDLE table, const DSTABLE_S* definition,
                 DMKEYPLAN_S* plan)
    : queue_(queue),
      unit_(unit),
      table_(table),
      definition_(definition),
      plan_(plan),
      candidates_(plan->keyvaluecandidateslist) {}

void KeyScan::SetStarted(bool started) {
    plan_->currentkeyvaluecandidates =
        started && !candidates_.empty() ? candidates_.front() : nullptr;
}

DBCRETURN KeyScan::Code() const {
    return DBCGetMsgCodeS(queue_);
}

DMACCESSPREDICATE_S* KeyScan::Chosen(std::size_t c) const {
    return c < candidates_.size() ? candidates_[c]->accesspredicate : nullptr;
}

DBCLEN KeyScan::Length(std::size_t c) const {
    const DMACCESSPREDICATE_S* p = Chosen(c);
    return p != nullptr && p->column != nullptr ? p->column->length : 0;
}

// A list or a subquery positions by equal values only, so the chosen
// predicate of a listed component is its first.
bool KeyScan::IsListed(std::size_t c) const {
    if (Chosen(c) == nullptr) {
        return false;
    }
    const int type = GetCandidatesType(candidates_[c]);
    return type == DM_PREDICATE_LIST || type == DM_PREDICATE_SUBQUERY;
}

int GetCandidatesType(const DMKEYVALUECANDIDATES_S* candidate) {
    const DMACCESSPREDICATE_S* first =
        candidate != nullptr ? FirstOf(candidate->accesspredicatelist) : nullptr;
    return first != nullptr ? first->type : DM_PREDICATE_VALUE;
}

int KeyScan::GetRelation(const DMACCESSPREDICATE_S* p) const {
    if (p->relation != DM_REL_GENERIC || p->genericrel < 0) {
        return p->relation;
    }
    // The block leaves the relation code itself.
    DBCEXECINTPTR top{};
    if (DBCExecCallS(queue_, unit_, p->genericrel) < 0 || DBCExecPopS(queue_, unit_, &top) < 0) {
        return kNotEqual;
    }
    return static_cast<int>(top.i);
}

int KeyScan::GetCandidatesRelation(std::size_t c) const {
    const DMACCESSPREDICATE_S* p = Chosen(c);
    return p != nullptr ? GetRelation(p) : kNotEqual;
}

int KeyScan::StoredRelation(std::size_t c) const {
    const DMACCESSPREDICATE_S* p = Chosen(c);
    return p != nullptr ? p->relation : -1;
}

// The first predicate of the component, or for a lower bound the one with
// the greatest value, ">" before ">=" on equal values: the start then lies
// where every lower bound holds, and a record failing one is past the range.
void KeyScan::GetCandidatesAccessPredicate(std::size_t c) {
    DMKEYVALUECANDIDATES_S* candidate = candidates_[c];
    DMACCESSPREDICATE_S* chosen = FirstOf(candidate->accesspredicatelist);
    candidate->accesspredicate = nullptr;
    if (chosen == nullptr) {
        return;
    }
    const int relation = GetRelation(chosen);
    if (relation == kNotEqual || relation > DM_REL_GE || relation < 0) {
        return;
    }
    if (IsLowerBound(relation)) {
        const DBCVALUE* best = GetPredicateKeyValue(chosen);
        for (auto* node = candidate->accesspredicatelist->first->next;
             node != nullptr && best != nullptr; node = node->next) {
            auto* p = static_cast<DMACCESSPREDICATE_S*>(node->element);
            const int other = GetRelation(p);
            if (!IsLowerBound(other)) {
                continue;
            }
            const DBCVALUE* value = GetPredicateKeyValue(p);
            if (value == nullptr) {
                return;
            }
            const int c2 = CompareValues(*value, *best);
            if (c2 == 1 || (c2 == 0 && other == DM_REL_GT && GetRelation(chosen) == DM_REL_GE)) {
                chosen = p;
                best = value;
            }
        }
        if (best == nullptr) {
            return;
        }
    }
    // An upper bound that compares as its WHERE term does takes its value
    // here, once, so that each record is compared with the value instead of
    // running the term.
    for (auto* node = candidate->accesspredicatelist->first; node != nullptr; node = node->next) {
        auto* p = static_cast<DMACCESSPREDICATE_S*>(node->element);
        if (p != chosen && p->exactterm != nullptr && p->type == DM_PREDICATE_VALUE &&
            (p->relation == DM_REL_LT || p->relation == DM_REL_LE) &&
            GetPredicateKeyValue(p) == nullptr) {
            return;
        }
    }
    candidate->accesspredicate = chosen;
}

// A list's or a subquery's current value is the one the odometer set; any
// other value is computed afresh.
const DBCVALUE* KeyScan::GetPredicateKeyValue(DMACCESSPREDICATE_S* p) {
    PredicateState* state = StateOf(queue_, unit_, p, true);
    if (state == nullptr) {
        return nullptr;
    }
    if (p->type != DM_PREDICATE_VALUE) {
        return CurrentValue(state);
    }
    if (!SetCurrentValue(queue_, unit_, *state, nullptr)) {
        return nullptr;
    }
    const DBCVALUE* value = EvaluateValue(queue_, unit_, p->data.code);
    if (value == nullptr || Code() < 0 || !SetCurrentValue(queue_, unit_, *state, value)) {
        return nullptr;
    }
    return CurrentValue(state);
}

// Writes the key value into the record buffer; an upper bound writes the
// null value, so that the start lies at the beginning of the range. A value
// the field cannot hold is reported as such, not as an error of the query.
KeyScan::PutResult KeyScan::PutPredicateValue(DMACCESSPREDICATE_S* p) {
    const DBCVALUE* value = GetPredicateKeyValue(p);
    if (value == nullptr) {
        return PutResult::kError;
    }
    const int relation = GetRelation(p);
    if (relation == DM_REL_LT || relation == DM_REL_LE) {
        return PutNull(p) ? PutResult::kNull : PutResult::kError;
    }
    const LentQueue lent(unit_);
    DBCHANDLE local = lent.get();
    if (local == nullptr) {
        DBCRegisterMsgS(queue_, "HY001", 0, DBC_ERROR, "Memory allocation error");
        return PutResult::kError;
    }
    // Text compares as if padded with blanks: blanks beyond the field are
    // no part of the key value.
    DBCVALUE fitted = *value;
    if (fitted.type == DBC_VALUE_CHAR && IsText(p->column->sqltype) && fitted.data.string.data) {
        DBCLEN length = DBCStrLenS(fitted.data.string.data, fitted.data.string.length);
        while (length > p->column->length && fitted.data.string.data[length - 1] == ' ') {
            --length;
        }
        fitted.data.string.length = length;
    }
    // A lower bound of text bytes starts on the value padded with NULs,
    // below every field of it (a NUL or a byte below the blank sorts before
    // the blank padding).
    std::string low;
    if (p->textforms && IsLowerBound(relation) && fitted.type == DBC_VALUE_CHAR &&
        fitted.data.string.data != nullptr) {
        low.assign(fitted.data.string.data, static_cast<std::size_t>(std::min<DBCLEN>(
                                                 fitted.data.string.length, p->column->length)));
        low.resize(static_cast<std::size_t>(p->column->length), '\0');
        fitted.data.string.data = low.data();
        fitted.data.string.length = static_cast<DBCLEN>(low.size());
    }
    DSPutDataS(local, table_, p->column->sequence, &fitted, 1);
    // Only a form whose negative zero lies apart is ever turned to it: the
    // other columns' puts look up no state.
    if (DSNegativeZeroApartS(p->column) && DBCGetMsgCodeS(local) >= 0) {
        const PredicateState* state = StateOf(queue_, unit_, p, false);
        if (state != nullptr && state->negative_zero) {
            DSPutNegativeZeroS(local, table_, p->column->sequence);
        }
    }
    const bool held = DBCGetMsgCodeS(local) >= 0;
    if (!held) {
        return PutResult::kUnfit;
    }
    return low.empty() && HeldExactly(*p->column, fitted) ? PutResult::kExact : PutResult::kPut;
}

// The lowest key value of the field: its null, or the least integer where
// the file compares the field as an integer.
bool KeyScan::PutNull(const DMACCESSPREDICATE_S* p) {
    DBCVALUE lowest{};
    if (DSKeyOrdersColumnByValueS(definition_, DSKeyAt(definition_, plan_->ikey), p->column)) {
        lowest.type = DBC_VALUE_INTEGER;
        lowest.data.i = p->column->length >= 4
                            ? std::numeric_limits<std::int32_t>::min()
                            : -(std::int32_t{1} << (8 * p->column->length - 1));
    }
    DSPutDataS(queue_, table_, p->column->sequence, &lowest, 1);
    return Code() >= 0;
}

int KeyScan::CompareValues(const DBCVALUE& left, const DBCVALUE& right) {
    // Two integers order as their numbers, as DBCCompareS orders them.
    if (left.type == DBC_VALUE_INTEGER && right.type == DBC_VALUE_INTEGER) {
        return ks::dbc::Order(left.data.i, right.data.i);
    }
    if (left.type == DBC_VALUE_CHAR && right.type == DBC_VALUE_CHAR) {
        const DBCLEN l = DBCStrLenS(left.data.string.data, left.data.string.length);
        const DBCLEN r = DBCStrLenS(right.data.string.data, right.data.string.length);
        if (l > 0 && r > 0) {
            return DBCBinCmpS(reinterpret_cast<const KSBYTE_T*>(left.data.string.data), l,
                              reinterpret_cast<const KSBYTE_T*>(right.data.string.data), r);
        }
    }
    return DBCCompareS(queue_, &left, &right);
}

bool KeyScan::RunColumns(std::size_t last, ColumnList& columns) {
    for (std::size_t i = 0; i <= last; ++i) {
        const DMACCESSPREDICATE_S* chosen = Chosen(i);
        if (chosen == nullptr || chosen->column == nullptr ||
            !columns.Add(chosen->column->sequence)) {
            return false;
        }
    }
    // Classify tests every predicate on a run component's bytes.
    for (auto* node = plan_->predicatelist != nullptr ? plan_->predicatelist->first : nullptr;
         node != nullptr; node = node->next) {
        const auto* p = static_cast<const DMACCESSPREDICATE_S*>(node->element);
        bool on_run = false;
        for (std::size_t i = 0; i <= last && p->column != nullptr && !on_run; ++i) {
            on_run = p->column->offset == Chosen(i)->column->offset;
        }
        if (!on_run || p->type == DM_PREDICATE_GAP) {
            continue;
        }
        if (p->relation == DM_REL_GENERIC ||
            CurrentValue(StateOf(queue_, unit_, p, false)) == nullptr ||
            !columns.Add(p->column->sequence)) {
            return false;
        }
    }
    return true;
}

bool KeyScan::EvaluateAccessPredicate(DMACCESSPREDICATE_S* p, ReadColumn* read) {
    if (p == nullptr || p->type == DM_PREDICATE_GAP) {
        return true;
    }
    // A relation computed at run time that restricts nothing holds for
    // every record, also against a value (NULL) no record compares with:
    // the condition decides on the rows, which it does not end.
    const int relation = GetRelation(p);
    if (relation == DM_REL_GENERIC) {
        return true;
    }
    const DBCVALUE* current = CurrentValue(StateOf(queue_, unit_, p, false));
    if (current == nullptr) {
        // The condition reads the record by itself, which may reuse what a
        // value read before points into.
        if (read != nullptr) {
            read->column = 0;
        }
        return EvaluateFilter(queue_, unit_, p->predicate);
    }
    ReadColumn own;
    ReadColumn& column = read != nullptr ? *read : own;
    if (column.column != p->column->sequence || column.column == 0) {
        column.column = 0;
        column.value = DBCVALUE{};
        if (DSGetDataS(queue_, table_, p->column->sequence, &column.value) < 0) {
            return false;
        }
        column.column = p->column->sequence;
    }
    // A text read for its forms is tested as the comparison tests it.
    const int c = p->textforms && relation == DM_REL_EQ
                      ? DBCCompareS(queue_, &column.value, current)
                      : CompareValues(column.value, *current);
    return c != kIncomparable ? Holds(relation, c) : relation == kNotEqual;
}

}  // namespace ks::sql::execution
