// Positioning on a key plan, component after component: equal components
// start the file on their values together, a range component starts at its
// bound and ends where the key leaves the range, a gap takes the record as
// it stands. Only the first component reads on; the later ones work on the
// record just read and start again only when it has left their range.
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value_access.h"
#include "lib/sql/execution/fetch/keyscan.h"

namespace ks::sql::execution {

DBCRETURN KeyScan::Fetch(int orientation, DBCLEN length, int relation) {
    ++fetches_;
    DSFetchS(queue_, table_, orientation, plan_->ikey, length, relation, nullptr);
    return Fetched(orientation == DS_FETCH_NEXT || relation != DS_POS_EQUAL);
}

DBCRETURN KeyScan::Fetched(bool reading_on) {
    const DBCRETURN code = Code();
    have_row_ = IsRow(code);
    // Nothing read on or after a start: the key holds no further record.
    if (code == DBC_NO_DATA && reading_on) {
        at_end_ = true;
    }
    return code;
}

bool KeyScan::PassesRun(std::size_t last, ColumnList& columns) {
    return passed_ != nullptr && last + 1 == candidates_.size() && RunColumns(last, columns);
}

bool KeyScan::SingleRecord(std::size_t last) const {
    return last + 1 == candidates_.size() && plan_->unique != 0 && plan_->value_percentage == 100;
}

DBCRETURN KeyScan::FetchEqual(std::size_t last, DBCLEN length, DBCLEN prefix) {
    ColumnList columns;
    if (length != 0 || SingleRecord(last) || !DSPassesWithReadS(table_, plan_->ikey) ||
        !PassesRun(last, columns)) {
        return Fetch(DS_FETCH_POSITION, prefix, DS_POS_EQUAL);
    }
    ++fetches_;
    DSFetchKeyPassingS(queue_, table_, plan_->ikey, prefix, columns.numbers.data(),
                       static_cast<int>(columns.count));
    return Fetched(false);
}

DBCRETURN KeyScan::FetchNextOther(std::size_t last, bool& run_ended) {
    run_ended = false;
    if (passed_ == nullptr) {
        return Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST);
    }
    // The pass FetchEqual had the file make with its read.
    if (DSTakeEndedPassS(queue_, table_, passed_)) {
        ++fetches_;
        run_ended = true;
        return Fetched(true);
    }
    ColumnList columns;
    if (!PassesRun(last, columns)) {
        return Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST);
    }
    ++fetches_;
    DSFetchNextPassingS(queue_, table_, columns.numbers.data(), static_cast<int>(columns.count),
                        passed_, &run_ended);
    return Fetched(true);
}

bool KeyScan::KeyChanged(DBCLEN length) {
    return have_row_ && DSKeyChangedS(queue_, table_, plan_->ikey, length) == 1;
}

// Equal components run together, and so do gaps; a relation computed at
// run time stands alone.
std::size_t KeyScan::RunEnd(std::size_t c) const {
    // A text read for its forms stands alone.
    constexpr int kForms = -2;
    auto kind = [this](std::size_t i) {
        if (ReadsForms(i)) {
            return kForms;
        }
        const DMACCESSPREDICATE_S* p = Chosen(i);
        const int relation = StoredRelation(i);
        return relation == DM_REL_GENERIC && p->type != DM_PREDICATE_GAP ? -1 : relation;
    };
    const int relation = kind(c);
    if (relation != DM_REL_EQ && relation != DM_REL_GENERIC) {
        return c;
    }
    std::size_t last = c;
    while (last + 1 < candidates_.size() && kind(last + 1) == relation) {
        ++last;
    }
    return last;
}

DBCLEN KeyScan::RunLength(std::size_t c, std::size_t last) const {
    DBCLEN length = 0;
    for (std::size_t i = c; i <= last; ++i) {
        length += Length(i);
    }
    return length;
}

bool KeyScan::VerifyEnclosing(std::size_t first) {
    for (std::size_t i = 0; i < first; ++i) {
        for (auto* node = candidates_[i]->accesspredicatelist != nullptr
                              ? candidates_[i]->accesspredicatelist->first
                              : nullptr;
             node != nullptr; node = node->next) {
            auto* p = static_cast<DMACCESSPREDICATE_S*>(node->element);
            if (!EvaluateAccessPredicate(p) || Code() < 0) {
                return false;
            }
        }
    }
    return true;
}

bool KeyScan::VerifyKeyValues(std::size_t first, std::size_t last) {
    return Classify(first, last) == Verdict::kInside;
}

// A record failing only a lower bound of the run lies before the range (the
// key value written may have been rounded to the field); any other failure
// means it lies past it. So does a record failing a lower bound of the
// half from 0 up of a key that sorts negative values last: the bound is an
// integer the field holds, so the start put no record below it within the
// half, and what follows the half in the key is the negative values.
KeyScan::Verdict KeyScan::Classify(std::size_t first, std::size_t last,
                                   const DMACCESSPREDICATE_S* held) {
    if (!VerifyEnclosing(first)) {
        return Verdict::kOutside;
    }
    Verdict verdict = Verdict::kInside;
    ReadColumn read;
    for (std::size_t i = first; i <= last && i < candidates_.size(); ++i) {
        const DMACCESSPREDICATE_S* chosen = Chosen(i);
        if (chosen == nullptr || chosen->column == nullptr) {
            continue;
        }
        for (auto* node = plan_->predicatelist != nullptr ? plan_->predicatelist->first : nullptr;
             node != nullptr; node = node->next) {
            auto* p = static_cast<DMACCESSPREDICATE_S*>(node->element);
            // A predicate of another column over other bytes from the same
            // start (the whole column beside a LIKE or SUBSTRING over its
            // first bytes), or over the same bytes with a list of its own
            // (two LIKE prefixes), does not place the record: records it
            // rejects may precede ones it takes among those of the chosen
            // value.
            const bool other_column =
                p->column != nullptr && p->column->sequence != chosen->column->sequence &&
                (p->column->length != chosen->column->length || p->type == DM_PREDICATE_LIST);
            if (p->column == nullptr || p->column->offset != chosen->column->offset ||
                other_column || p == held || EvaluateAccessPredicate(p, &read)) {
                continue;
            }
            const int relation = GetRelation(p);
            const bool lower = relation == DM_REL_GT || relation == DM_REL_GE;
            if (Code() < 0 || p->half > 0 || (!lower && !BeforeTextBound(i, p))) {
                return Verdict::kOutside;
            }
            verdict = Verdict::kBelow;
        }
    }
    return Code() >= 0 ? verdict : Verdict::kOutside;
}

KeyScan::Kind KeyScan::KindOf(int relation) {
    switch (relation) {
        case DM_REL_EQ:
            return Kind::kEqual;
        case DM_REL_GT:
        case DM_REL_LT:
        case DM_REL_LE:
        case DM_REL_GE:
            return Kind::kRange;
        case DM_REL_GENERIC:
            return Kind::kSequential;
        default:
            return Kind::kNone;
    }
}

DBCRETURN KeyScan::NoData() {
    DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
    return Code();
}

DBCRETURN KeyScan::FirstPosition(std::size_t c, DBCLEN length) {
    return Position(c, length,
                    {&KeyScan::FirstEqualPosition, &KeyScan::FirstGreaterPosition,
                     &KeyScan::FirstGreaterEqualPosition, &KeyScan::FirstSequentialPosition,
                     &KeyScan::FirstFormsPosition});
}

DBCRETURN KeyScan::NextPosition(std::size_t c, DBCLEN length) {
    return Position(c, length,
                    {&KeyScan::NextEqualPosition, &KeyScan::NextGreaterPosition,
                     &KeyScan::NextGreaterEqualPosition, &KeyScan::NextSequentialPosition,
                     &KeyScan::NextFormsPosition});
}

DBCRETURN KeyScan::Position(std::size_t c, DBCLEN length, const Variants& variants) {
    if (c >= candidates_.size()) {
        return Code();
    }
    if (ReadsForms(c)) {
        return (this->*variants.forms)(c, length);
    }
    const int relation = GetCandidatesRelation(c);
    switch (KindOf(relation)) {
        case Kind::kEqual:
            return (this->*variants.equal)(c, length);
        case Kind::kRange:
            return (this->*(relation == DM_REL_GT ? variants.greater : variants.greater_equal))(
                c, length);
        case Kind::kSequential:
            return (this->*variants.sequential)(c, length);
        default:
            return NoData();
    }
}

DBCRETURN KeyScan::FirstEqualPosition(std::size_t c, DBCLEN length) {
    const std::size_t last = RunEnd(c);
    const DBCLEN prefix = length + RunLength(c, last);
    for (std::size_t i = c; i <= last; ++i) {
        const PutResult put = PutPredicateValue(Chosen(i));
        if (put == PutResult::kUnfit) {
            // No record holds a value its field cannot hold, in any group.
            unreachable_ = true;
            DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
        }
        if (put != PutResult::kExact && put != PutResult::kPut) {
            return Code();
        }
    }
    if (!IsRow(FetchEqual(last, length, prefix))) {
        return Code();
    }
    if (!VerifyKeyValues(c, last)) {
        return NoData();
    }
    return FirstPosition(last + 1, prefix);
}

bool KeyScan::EmptyNegativeHalf(std::size_t c) {
    const DMACCESSPREDICATE_S* chosen = Chosen(c);
    const int relation = chosen != nullptr ? GetRelation(chosen) : 0;
    if (chosen == nullptr || chosen->column == nullptr ||
        (relation != DM_REL_GT && relation != DM_REL_GE)) {
        return false;
    }
    bool negative_half = false;
    for (auto* node = plan_->predicatelist != nullptr ? plan_->predicatelist->first : nullptr;
         node != nullptr && !negative_half; node = node->next) {
        const auto* p = static_cast<const DMACCESSPREDICATE_S*>(node->element);
        negative_half =
            p->half < 0 && p->column != nullptr && p->column->offset == chosen->column->offset;
    }
    if (!negative_half) {
        return false;
    }
    const DBCVALUE* value = GetPredicateKeyValue(Chosen(c));
    return value != nullptr && Code() >= 0 && ks::dbc::IsNumber(*value) &&
           ks::dbc::NumberOf(*value) >= 0;
}

// A range starts on its bound: with ">" for a strict bound the field holds
// exactly, else with ">=" on the bound as the field holds it, reading past
// the records below the range. Where the bound leaves nothing to read, as
// in the half below 0 from a bound at or above 0, it reads nothing.
DBCRETURN KeyScan::FirstRange(std::size_t c, DBCLEN length) {
    DMACCESSPREDICATE_S* p = Chosen(c);
    const DBCLEN prefix = length + Length(c);
    if (length == 0 && EmptyNegativeHalf(c)) {
        return NoData();
    }
    for (;;) {
        const PutResult put = PutPredicateValue(p);
        if (put == PutResult::kError) {
            return Code();
        }
        // An upper bound, or a bound the field cannot hold, starts at the
        // beginning of the enclosing prefix.
        const bool from_first =
            (put == PutResult::kNull || put == PutResult::kUnfit) && length == 0;
        const int start = put == PutResult::kExact && GetRelation(p) == DM_REL_GT
                              ? DS_POS_GREATER
                              : DS_POS_GREATER_OR_EQUAL;
        if (put == PutResult::kUnfit && length > 0 && !PutNull(p)) {
            return Code();
        }
        const DBCRETURN code = from_first ? Fetch(DS_FETCH_POSITION, 0, DS_POS_FIRST)
                                          : Fetch(DS_FETCH_POSITION, prefix, start);
        if (!IsRow(code)) {
            return Code();
        }
        // A record of another enclosing prefix is outside.
        auto classify = [&] {
            return length > 0 && KeyChanged(length) ? Verdict::kOutside : Classify(c, c);
        };
        Verdict verdict = classify();
        while (verdict == Verdict::kBelow) {
            if (!IsRow(Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST))) {
                return Code();
            }
            verdict = classify();
        }
        if (verdict == Verdict::kInside) {
            break;
        }
        // Past the range within the enclosing prefix: seek the bound again
        // in the next enclosing prefix, while that still qualifies.
        if (Code() < 0 || length == 0 || !KeyChanged(length) || !VerifyEnclosing(c)) {
            return NoData();
        }
    }
    return EnterGroups(c, c, prefix, false);
}

// A gap, or a relation computed at run time that restricts nothing, takes
// the record as it stands; records below another lower bound on the same
// bytes are read past within the enclosing prefix.
DBCRETURN KeyScan::FirstSequentialPosition(std::size_t c, DBCLEN length) {
    const std::size_t last = RunEnd(c);
    const DBCLEN prefix = length + RunLength(c, last);
    if (length == 0 && !IsRow(Fetch(DS_FETCH_POSITION, 0, DS_POS_FIRST))) {
        return Code();
    }
    Verdict verdict = Classify(c, last);
    while (verdict == Verdict::kBelow) {
        if (!IsRow(Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST))) {
            return Code();
        }
        verdict = length > 0 && KeyChanged(length) ? Verdict::kOutside : Classify(c, last);
    }
    if (verdict != Verdict::kInside) {
        return NoData();
    }
    return EnterGroups(c, last, prefix, false);
}

DBCRETURN KeyScan::NextEqualPosition(std::size_t c, DBCLEN length) {
    const std::size_t last = RunEnd(c);
    const DBCLEN prefix = length + RunLength(c, last);
    if (length == 0) {
        // A unique key fully given has no second record.
        if (SingleRecord(last)) {
            return NoData();
        }
        bool run_ended = false;
        if (!IsRow(FetchNextOther(last, run_ended))) {
            return Code();
        }
        // The run's last record, already counted: none of these values is left.
        if (run_ended) {
            return NoData();
        }
    }
    DBCRETURN code = DBC_NO_DATA;
    if (VerifyKeyValues(c, last)) {
        code = NextPosition(last + 1, prefix);
    } else if (Code() < 0) {
        return Code();
    } else {
        code = NoData();
    }
    if (length > 0 && code == DBC_NO_DATA) {
        // A record before the wanted values: start on them within the prefix.
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        if (have_row_ && EvaluateKeyValues(c, last, prefix) < 0 && Code() >= 0) {
            return FirstEqualPosition(c, length);
        }
        return NoData();
    }
    return Code();
}

// The key's order is the file's (its bytes, or the values of a component
// compared as an integer), which is not the values' order for negative
// numbers in bytes: a record holding a value below the wanted one may lie
// behind it, and starting on the wanted values would read it again.
int KeyScan::EvaluateKeyValues(std::size_t c, std::size_t last, DBCLEN prefix) {
    std::vector<KSBYTE_T> record(static_cast<std::size_t>(prefix));
    std::vector<KSBYTE_T> wanted(record.size());
    if (DSKeyBytesS(queue_, table_, plan_->ikey, prefix, record.data()) != prefix) {
        return 1;
    }
    for (std::size_t i = c; i <= last; ++i) {
        const PutResult put = PutPredicateValue(Chosen(i));
        if (put != PutResult::kExact && put != PutResult::kPut) {
            // FirstEqual finds what a value no field holds means.
            return put != PutResult::kError ? -1 : 1;
        }
    }
    if (DSKeyBytesS(queue_, table_, plan_->ikey, prefix, wanted.data()) != prefix) {
        return 1;
    }
    return DSCompareKeyBytesS(definition_, plan_->ikey, prefix, record.data(), wanted.data());
}

DBCRETURN KeyScan::NextRange(std::size_t c, DBCLEN length) {
    const std::size_t last = RunEnd(c);
    const DBCLEN prefix = length + RunLength(c, last);
    if (length == 0) {
        if (!IsRow(Fetch(DS_FETCH_NEXT, 0, DS_POS_FIRST))) {
            return Code();
        }
        // With no component after the run, entering the groups behind it
        // and going on in the group come to the same.
        if (last + 1 < candidates_.size() && KeyChanged(prefix)) {
            if (!PassTextOutside(c, last, length)) {
                return Code() < 0 ? Code() : NoData();
            }
            return EnterGroups(c, last, prefix, false);
        }
    }
    if (!PassTextOutside(c, last, length)) {
        return Code() < 0 ? Code() : NoData();
    }
    const DBCRETURN code = NextPosition(last + 1, prefix);
    if (code != DBC_NO_DATA) {
        return code;
    }
    return EnterGroups(c, last, prefix, true);
}

DBCRETURN KeyScan::EnterGroups(std::size_t c, std::size_t last, DBCLEN prefix, bool skip) {
    // Whether the record has changed since the later components failed on it.
    bool moved = true;
    for (;;) {
        // The buffer holds no record to skip from once the key has ended.
        if (unreachable_ || at_end_) {
            return Code();
        }
        if (skip) {
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
            if (!IsRow(SkipGroup(prefix, moved))) {
                return Code();
            }
            if (ReadsForms(c)) {
                if (!SettleForms(c, prefix - Length(c))) {
                    return Code();
                }
            } else if (!PassTextOutside(c, last, prefix - RunLength(c, last))) {
                return Code() < 0 ? Code() : NoData();
            }
        }
        const std::uint64_t before = fetches_;
        const DBCRETURN code = FirstPosition(last + 1, prefix);
        if (code != DBC_NO_DATA) {
            return code;
        }
        moved = fetches_ != before;
        skip = true;
    }
}

// A record already in another group than the one before it is not moved,
// unless the later components failed on it without reading.
DBCRETURN KeyScan::SkipGroup(DBCLEN prefix, bool moved) {
    if (moved && KeyChanged(prefix)) {
        return Code();
    }
    return Fetch(DS_FETCH_POSITION, prefix, DS_POS_GREATER);
}

}  // namespace ks::sql::execution
