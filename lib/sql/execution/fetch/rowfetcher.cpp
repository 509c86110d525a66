// unity: alone
// Nested-loop reading of a query's table tree.
#include "lib/sql/execution/fetch/rowfetcher.h"

#include <vector>

#include "lib/base/containers/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/keyedwhere.h"
#include "lib/sql/execution/fetch/keyposition.h"
#include "lib/sql/execution/fetch/rowindex.h"
#include "lib/sql/execution/fetch/stopcheck.h"
#include "lib/sql/machine/filter.h"

namespace {

const DBCVALUE kNullValue{};

DBCEXECINTPTR* Cell(PRUNUNIT unit, DBCLEN offset) {
    return static_cast<DBCEXECINTPTR*>(ks::sql::machine::DataAddress(unit, offset));
}

// Reads and writes a run-unit cell; a cell outside the data area reads 0
// and is an internal error.
std::intptr_t Get(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    DBCEXECINTPTR* cell = Cell(unit, offset);
    if (cell == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Row fetcher state outside the data area");
        return 0;
    }
    return cell->i;
}

void Set(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset, std::intptr_t value) {
    if (DBCEXECINTPTR* cell = Cell(unit, offset); cell != nullptr) {
        cell->i = value;
    } else {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Row fetcher state outside the data area");
    }
}

DBCHANDLE Handle(PRUNUNIT unit, const DMBASETABLE_S& base) {
    DBCEXECINTPTR* cell = Cell(unit, base.handle);
    return cell != nullptr ? cell->p : nullptr;
}

DMTABLE_S* Member(KSLIST list, int number) {
    return static_cast<DMTABLE_S*>(ks_lssetpos(list, KS_LS_NUMBER, &number));
}

int Count(KSLIST list) {
    return list != nullptr ? ks_lscount(list) : 0;
}

bool Stops(DBCRETURN code) {
    return code < 0 || code == DBC_STILL_EXECUTING;
}

// Whether the members of the join `root` test every conjunct of `plan`
// where its tables are read.
bool AllPlaced(const DMQUERYPLAN_S* plan, const DMTABLE_S* root) {
    if (root->type != DM_TABLE_JOINED) {
        return false;
    }
    const KSLIST members = root->table.joined.tablelist;
    for (auto* c = plan->conjunctlist != nullptr ? plan->conjunctlist->first : nullptr;
         c != nullptr; c = c->next) {
        bool placed = false;
        for (auto* m = members != nullptr ? members->first : nullptr; m != nullptr && !placed;
             m = m->next) {
            const auto* member = static_cast<const DMTABLE_S*>(m->element);
            placed = member->type == DM_TABLE_BASE && ks_lsholds(member->conjuncts, c->element);
        }
        if (!placed) {
            return false;
        }
    }
    return true;
}

// The condition every complete row of `plan` is tested with: the root's
// filter; but when that is a join's WHERE whose conjuncts the members have
// all tested already, only its other terms (-1: none), so that each term
// runs once per row (decided at the first fetch, kept in the run unit); and
// when it is a lone table's WHERE, the terms its key plan does not
// guarantee.
ks::sql::execution::RootCondition RootFilter(DBCHANDLE queue, PRUNUNIT unit,
                                             const DMQUERYPLAN_S* plan, const DMTABLE_S* root,
                                             int fetch_type) {
    const bool base = root->type == DM_TABLE_BASE;
    if (base && plan->keyedwhere != nullptr && root->filter == plan->keyedwhere->whole) {
        return ks::sql::execution::KeyedCondition(*plan->keyedwhere, *root,
                                                  fetch_type == DM_FETCH_FIRST);
    }
    const DMWHERETERMS_S* terms = plan->whereterms;
    if (terms == nullptr || root->filter != terms->whole) {
        return {root->filter, nullptr, base && root->filter >= 0};
    }
    constexpr std::intptr_t kWhole = 1;
    constexpr std::intptr_t kUnplaced = 2;
    std::intptr_t choice = fetch_type == DM_FETCH_FIRST ? 0 : Get(queue, unit, terms->choice);
    if (choice != kWhole && choice != kUnplaced) {
        choice = AllPlaced(plan, root) ? kUnplaced : kWhole;
        Set(queue, unit, terms->choice, choice);
    }
    return {choice == kUnplaced ? terms->unplaced : root->filter, nullptr, false};
}

// Whether `node` is a RIGHT or FULL entry: read in two passes, the joined
// rows, then the rows of its own table that no row of the side it joins
// matches, with that side null.
bool TwoPass(const DMTABLE_S* node) {
    return node->type == DM_TABLE_OUTER &&
           (node->table.outer.type == DM_JOIN_RIGHT || node->table.outer.type == DM_JOIN_FULL);
}

// Whether member `index` of a join list is a two-pass entry whose joined
// side, the `preserved` members before it, lies inside the list.
bool ReadableTwoPass(const DMTABLE_S* node, int index) {
    const DMOUTERJOINEDTABLE_S& outer = node->table.outer;
    return outer.preserved > 0 && outer.preserved < index && outer.span == 0 &&
           outer.leader == nullptr;
}

// The first member of the side a two-pass entry `index` joins.
int SideStart(const DMTABLE_S* node, int index) {
    return index - node->table.outer.preserved;
}

// The join list an outer entry reads as a unit, or null.
DMTABLE_S* UnitOf(const DMTABLE_S* node) {
    return node->type == DM_TABLE_OUTER ? node->table.outer.unit : nullptr;
}

// Whether a two-pass entry of the join list `list`, or of a unit in it,
// has no side the fetcher can read.
bool HoldsUnreadable(KSLIST list) {
    for (int i = 1; i <= Count(list); ++i) {
        const DMTABLE_S* member = Member(list, i);
        if ((TwoPass(member) && !ReadableTwoPass(member, i)) ||
            (UnitOf(member) != nullptr &&
             HoldsUnreadable(UnitOf(member)->table.joined.tablelist))) {
            return true;
        }
    }
    return false;
}

bool HasTwoPass(KSLIST list) {
    for (auto* n = list != nullptr ? list->first : nullptr; n != nullptr; n = n->next) {
        if (TwoPass(static_cast<const DMTABLE_S*>(n->element))) {
            return true;
        }
    }
    return false;
}

class Fetcher {
  public:
    // `root`: the tree DMFetchS tests each row of with `condition`; a
    // lone base table there is tested with the WHERE its key plans come
    // from (less what they guarantee), after each record.
    // `passed`: the caller only counts the rows, and a lone table with
    // nothing left to test on its records may count some of them there.
    Fetcher(DBCHANDLE queue, PRUNUNIT unit, DMTABLE_S* root = nullptr,
            const ks::sql::execution::RootCondition& condition = {}, std::int64_t* passed = nullptr)
        : queue_(queue),
          unit_(unit),
          condition_follows_(root != nullptr && root->type == DM_TABLE_BASE && condition.follows
                                 ? &root->table.base
                                 : nullptr),
          passed_(condition_follows_ != nullptr && condition.block < 0 &&
                          condition.terms == nullptr && Count(root->conjuncts) == 0
                      ? passed
                      : nullptr) {}

    // The joins this fetcher cannot read correctly, refused before a read.
    bool Refuse(const DMTABLE_S* node) {
        if (node == nullptr) {
            DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "The query has no table tree");
            return true;
        }
        const bool refused = TwoPass(node) || (node->type == DM_TABLE_JOINED &&
                                               HoldsUnreadable(node->table.joined.tablelist));
        if (refused) {
            DBCRegisterMsgS(queue_, "42000", 0, DBC_ERROR,
                            "RIGHT and FULL OUTER JOIN are not supported inside a nested joined "
                            "table; use LEFT OUTER JOIN");
        }
        return refused;
    }

    bool Filter(DBCLEN position) {
        return ks::sql::execution::EvaluateFilter(queue_, unit_, position);
    }

    DBCRETURN FetchPositioned(DMTABLE_S* node, int orientation) {
        if (orientation == DM_FETCH_FIRST) {
            switch (node->type) {
                case DM_TABLE_BASE:
                    Set(queue_, unit_, node->table.base.positioned, 0);
                    break;
                case DM_TABLE_JOINED:
                    Set(queue_, unit_, node->table.joined.current, 0);
                    ResetPasses(node->table.joined.tablelist, 1,
                                Count(node->table.joined.tablelist));
                    break;
                default:
                    Set(queue_, unit_, node->table.outer.base->positioned, 0);
                    Set(queue_, unit_, node->table.outer.rows, 0);
                    if (DMTABLE_S* unit = UnitOf(node)) {
                        Set(queue_, unit_, unit->table.joined.current, 0);
                        ResetPasses(unit->table.joined.tablelist, 1,
                                    Count(unit->table.joined.tablelist));
                    }
                    break;
            }
        }
        return FetchRow(node);
    }

  private:
    DBCRETURN Code() const { return ks::dbc::MsgCode(queue_); }

    DBCRETURN ReadBase(const DMBASETABLE_S& base, int accesskey, int relation) {
        DBCHANDLE handle = Handle(unit_, base);
        if (handle == nullptr) {
            DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR,
                            "Table not open: ", base.name != nullptr ? base.name : "");
            return Code();
        }
        const bool positioned = Get(queue_, unit_, base.positioned) != 0;
        // A start reads from a cleared buffer; the next record replaces it
        // whole.
        DBCRETURN code = positioned ? Code() : DSSetRowS(queue_, handle, 3, 0);
        if (code >= 0) {
            code = DSFetchS(queue_, handle, positioned ? DS_FETCH_NEXT : DS_FETCH_POSITION,
                            accesskey, 0, relation, nullptr);
        }
        return code;
    }

    // The next row of a table: through its row index, its key plans (while
    // its index does not yet serve it), or in the order of `accesskey`.
    DBCRETURN Read(DMBASETABLE_S& base, int accesskey, int relation) {
        if (ks::sql::execution::UsesRowIndex(queue_, unit_, base)) {
            return ks::sql::execution::FetchWithRowIndex(queue_, unit_, base);
        }
        if (base.rowindex != nullptr && Code() < 0) {
            return Code();
        }
        if (Count(base.accesslist) > 0) {
            const bool follows = &base == condition_follows_;
            return ks::sql::execution::FetchWithKey(queue_, unit_, base, follows,
                                                    follows ? passed_ : nullptr);
        }
        return ReadBase(base, accesskey, relation);
    }

    DBCRETURN FetchRow(DMTABLE_S* node) {
        switch (node->type) {
            case DM_TABLE_BASE:
                FetchBase(node);
                break;
            case DM_TABLE_JOINED:
                FetchJoined(node);
                break;
            default:
                return FetchOuter(node);
        }
        SetTableState(node);
        return Code();
    }

    // Reads the next row of a base table that passes the WHERE terms its
    // row completes (a member of a join), so a rejected row ends its
    // descent here.
    void FetchBase(DMTABLE_S* node) {
        for (;;) {
            if (ks::sql::execution::StopRequested(queue_, unit_)) {
                return;
            }
            const DBCRETURN code = Read(node->table.base, node->accesskey, DS_POS_FIRST);
            if (Count(node->conjuncts) == 0 ||
                (code != DBC_SUCCESS && code != DBC_SUCCESS_WITH_INFO)) {
                return;
            }
            Set(queue_, unit_, node->table.base.positioned, 1);
            if (Passes(*node) || Code() < 0) {
                return;
            }
        }
    }

    // Whether the current row of `base` passes every conjunct but those it
    // was found by: the predicate its row index matched, or those each of
    // its key plans tests every record it reads against, as the conjunct
    // compares (a table without a row index, read by its key plans).
    bool Passes(DMTABLE_S& entry) {
        const DMBASETABLE_S& base = entry.table.base;
        const DMPREDICATE_S* matched = MatchedByIndex(base);
        std::uint32_t place = 0;
        for (auto* node = entry.conjuncts != nullptr ? entry.conjuncts->first : nullptr;
             node != nullptr; node = node->next, ++place) {
            const auto* conjunct = static_cast<const DMCONJUNCT_S*>(node->element);
            const DMBOOLEXPR_S* term = conjunct->term;
            if (term != nullptr && term->type == DM_BOOL_PREDICATE &&
                ((matched != nullptr && term->data.predicate == matched) ||
                 HeldByPlans(entry, place, term->data.predicate))) {
                continue;
            }
            if (!Filter(conjunct->code)) {
                return false;
            }
        }
        return true;
    }

    // Whether every key plan of the entry's table guarantees the predicate
    // of conjunct `place` (the table read by its key plans alone); known
    // once for the first 32 conjuncts, as the plans stay.
    static bool HeldByPlans(DMTABLE_S& entry, std::uint32_t place, const DMPREDICATE_S* predicate) {
        const DMBASETABLE_S& base = entry.table.base;
        const KSLIST plans = base.rowindex == nullptr ? base.accesslist : nullptr;
        constexpr std::uint32_t kKnown = 32;
        if (place >= kKnown) {
            return ks::sql::execution::EveryPlanGuarantees(plans, predicate);
        }
        const std::uint32_t bit = std::uint32_t{1} << place;
        if ((entry.conjunctsknown & bit) == 0) {
            if (ks::sql::execution::EveryPlanGuarantees(plans, predicate)) {
                entry.conjunctsheld |= bit;
            }
            entry.conjunctsknown |= bit;
        }
        return (entry.conjunctsheld & bit) != 0;
    }

    const DMPREDICATE_S* MatchedByIndex(const DMBASETABLE_S& base) const {
        return base.rowindex != nullptr ? ks::sql::execution::RowIndexMatched(base, unit_)
                                        : nullptr;
    }

    // Advances the nested loop of a join list by one complete row.
    void FetchJoined(DMTABLE_S* node) {
        DMJOINEDTABLE_S& joined = node->table.joined;
        int current = static_cast<int>(Get(queue_, unit_, joined.current));
        Advance(joined.tablelist, 1, Count(joined.tablelist), current);
        Set(queue_, unit_, joined.current, current);
    }

    // Advances the nested loop of members `lo`..`hi` of `list` by one
    // complete row. `current` is the member that moved last (below `lo`:
    // none yet); after a row it is `hi`, at the end `lo` - 1, and where an
    // error or 2 stops the loop, the member to move on with.
    void Advance(KSLIST list, int lo, int hi, int& current) {
        const bool passes = HasTwoPass(list);
        DBCRETURN code = DBC_SUCCESS;
        // Moves member `current`; on a row the next member is the one to
        // start. False when the loop must hand an error or 2 up.
        auto move = [&](int orientation) {
            DMTABLE_S* member = Member(list, current);
            code = Position(list, member, current, hi, passes, orientation);
            while (!Stops(code) && code != DBC_NO_DATA && !CompletesSpans(list, member, current)) {
                code = Code();
                if (!Stops(code)) {
                    code = Position(list, member, current, hi, passes, DM_FETCH_NEXT);
                }
            }
            if (code == DBC_NO_DATA && passes && NextPass(list, current, hi)) {
                // The side of a RIGHT or FULL entry ran out: again, null,
                // for the entry's second pass.
                DBCResetMsgCodeS(queue_, DBC_NO_DATA);
                code = Position(list, member, current, hi, passes, DM_FETCH_FIRST);
            }
            if (Stops(code)) {
                return false;
            }
            if (code != DBC_NO_DATA) {
                ++current;
            }
            return true;
        };
        if (current < lo) {
            current = lo;
        } else if (!move(DM_FETCH_NEXT)) {
            return;
        }
        for (;;) {
            // Forward: start every member after the one that moved.
            while (code != DBC_NO_DATA && current <= hi) {
                if (!move(DM_FETCH_FIRST)) {
                    return;
                }
            }
            if (code != DBC_NO_DATA) {
                current = hi;
                return;
            }
            // Back: advance the member before the exhausted one.
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
            --current;
            if (current < lo) {
                current = lo - 1;
                DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
                return;
            }
            if (!move(DM_FETCH_NEXT)) {
                return;
            }
        }
    }

    // Moves `member`, member `index` of a loop up to `hi`: its null row, once, while
    // a RIGHT or FULL entry up to `hi` reads its own unmatched rows with the
    // side that holds it null; such an entry's unmatched rows in its second
    // pass; else the member's next row.
    DBCRETURN Position(KSLIST list, DMTABLE_S* member, int index, int hi, bool passes,
                       int orientation) {
        if (passes && Nulled(list, index, hi)) {
            if (orientation == DM_FETCH_FIRST) {
                SetNullRow(member);
                SetUnpositioned(member);
            } else {
                DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
            }
            return Code();
        }
        if (passes && TwoPass(member) && Get(queue_, unit_, member->table.outer.unmatched) != 0) {
            return FetchUnmatched(list, member, index, orientation);
        }
        if (orientation == DM_FETCH_NEXT && member->type == DM_TABLE_BASE &&
            member->table.base.rowindex != nullptr &&
            ks::sql::execution::RowIndexSpent(queue_, unit_, member->table.base)) {
            // Its index has handed out every row of the value: the read
            // would answer 100 alone.
            DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
            Set(queue_, unit_, member->table.base.positioned, 0);
            return Code();
        }
        return FetchPositioned(member, orientation);
    }

    // Whether a RIGHT or FULL entry after member `index`, up to `hi`, in its
    // second pass holds that member in the side it joins.
    bool Nulled(KSLIST list, int index, int hi) {
        int number = 0;
        for (auto* n = list->first; n != nullptr && number < hi; n = n->next) {
            ++number;
            const auto* entry = static_cast<const DMTABLE_S*>(n->element);
            if (number > index && TwoPass(entry) && SideStart(entry, number) <= index &&
                Get(queue_, unit_, entry->table.outer.unmatched) != 0) {
                return true;
            }
        }
        return false;
    }

    // Member `index` ran out of rows. Where it opens the side of RIGHT or
    // FULL entries up to `hi`, the next of them after the one in its second
    // pass starts its own (true), the ones before it back in their first;
    // after the last, all are back in their first (false).
    bool NextPass(KSLIST list, int index, int hi) {
        std::vector<const DMTABLE_S*> entries;
        int number = 0;
        std::size_t next = 0;
        for (auto* n = list->first; n != nullptr && number < hi; n = n->next) {
            ++number;
            const auto* entry = static_cast<const DMTABLE_S*>(n->element);
            if (number > index && TwoPass(entry) && SideStart(entry, number) == index) {
                entries.push_back(entry);
                if (Get(queue_, unit_, entry->table.outer.unmatched) != 0) {
                    next = entries.size();
                }
            }
        }
        for (const DMTABLE_S* entry : entries) {
            Set(queue_, unit_, entry->table.outer.unmatched, 0);
        }
        if (next < entries.size()) {
            Set(queue_, unit_, entries[next]->table.outer.unmatched, 1);
            return true;
        }
        return false;
    }

    // Every two-pass entry of members `lo`..`hi` back in its first pass.
    void ResetPasses(KSLIST list, int lo, int hi) {
        for (int i = lo; i <= hi; ++i) {
            const DMTABLE_S* member = Member(list, i);
            if (member != nullptr && TwoPass(member)) {
                Set(queue_, unit_, member->table.outer.unmatched, 0);
            }
        }
    }

    // The second pass of the RIGHT or FULL entry `node`, member `index`: the
    // next row of its table that no complete row of the side it joins
    // matches under its ON condition, that side's members given null rows.
    DBCRETURN FetchUnmatched(KSLIST list, DMTABLE_S* node, int index, int orientation) {
        DMBASETABLE_S& own = *node->table.outer.base;
        DMTABLE_S* unit = UnitOf(node);
        const int side = SideStart(node, index);
        if (orientation == DM_FETCH_FIRST) {
            Set(queue_, unit_, own.positioned, 0);
            if (unit != nullptr) {
                Set(queue_, unit_, unit->table.joined.current, 0);
                ResetPasses(unit->table.joined.tablelist, 1, Count(unit->table.joined.tablelist));
            }
        }
        for (;;) {
            if (ks::sql::execution::StopRequested(queue_, unit_)) {
                return Code();
            }
            // Its own table read whole, or a unit's complete rows.
            DBCRETURN code;
            if (unit != nullptr) {
                FetchJoined(unit);
                code = Code();
            } else {
                code = ReadBase(own, node->accesskey, DS_POS_FIRST);
            }
            if (code != DBC_SUCCESS && code != DBC_SUCCESS_WITH_INFO) {
                Set(queue_, unit_, own.positioned, 0);
                return code;
            }
            Set(queue_, unit_, own.positioned, 1);
            const bool matched = Matched(list, side, index - 1, node->filter);
            if (Code() < 0) {
                return Code();
            }
            if (!matched) {
                for (int i = side; i < index; ++i) {
                    SetNullRow(Member(list, i));
                    SetUnpositioned(Member(list, i));
                }
                return Code();
            }
        }
    }

    // Whether a complete row of members `lo`..`hi` passes the ON condition
    // `on` with the current rows of the other members.
    bool Matched(KSLIST list, int lo, int hi, DBCLEN on) {
        int current = lo - 1;
        bool matched = false;
        while (!matched) {
            Advance(list, lo, hi, current);
            DBCRETURN code = Code();
            while (code == DBC_STILL_EXECUTING) {
                DBCResetMsgCodeS(queue_, DBC_STILL_EXECUTING);
                Advance(list, lo, hi, current);
                code = Code();
            }
            if (code != DBC_SUCCESS && code != DBC_SUCCESS_WITH_INFO) {
                break;
            }
            matched = Filter(on);
            if (Code() < 0) {
                break;
            }
        }
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        ResetPasses(list, lo, hi);
        return matched;
    }

    void SetUnpositioned(DMTABLE_S* member) {
        Set(queue_, unit_,
            member->type == DM_TABLE_BASE ? member->table.base.positioned
                                          : member->table.outer.base->positioned,
            0);
    }

    // Whether the entry whose span holds an outer member gave its null row.
    bool LeaderNulled(const DMOUTERJOINEDTABLE_S& outer) {
        return outer.leader != nullptr && Get(queue_, unit_, outer.leader->positioned) == 0;
    }

    // The row `member` (number `index` of `members`) just read completes
    // the spans that end with it: false when the ON condition of one of
    // their leaders rejects it. Each leader then counts one more row.
    bool CompletesSpans(KSLIST members, const DMTABLE_S* member, int index) {
        if (member->type != DM_TABLE_OUTER || member->table.outer.leader == nullptr) {
            return true;
        }
        std::vector<DMTABLE_S*> completed;
        int number = 1;
        for (auto* n = members->first; n != nullptr && number < index; n = n->next, ++number) {
            auto* leader = static_cast<DMTABLE_S*>(n->element);
            if (leader->type == DM_TABLE_OUTER && leader->table.outer.span > 0 &&
                number + leader->table.outer.span == index) {
                const bool nulled = Get(queue_, unit_, leader->table.outer.base->positioned) == 0;
                if (!nulled && !Filter(leader->filter)) {
                    return false;
                }
                completed.push_back(leader);
            }
        }
        for (DMTABLE_S* leader : completed) {
            const DBCLEN rows = leader->table.outer.rows;
            Set(queue_, unit_, rows, Get(queue_, unit_, rows) + 1);
        }
        return true;
    }

    // Gives the null row of an outer entry once: true when its leader
    // gave its null row.
    bool NulledByLeader(DMTABLE_S* node) {
        DMOUTERJOINEDTABLE_S& outer = node->table.outer;
        if (!LeaderNulled(outer)) {
            return false;
        }
        if (Get(queue_, unit_, outer.rows) == 0) {
            SetNullRow(node);
            Set(queue_, unit_, outer.rows, 1);
        } else {
            DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
        }
        return true;
    }

    // The next complete row of a unit that passes its entry's filter; where
    // none does, the null row of all its tables, once (rows -1 after it).
    DBCRETURN FetchUnit(DMTABLE_S* node) {
        DMOUTERJOINEDTABLE_S& outer = node->table.outer;
        if (NulledByLeader(node)) {
            return Code();
        }
        const std::intptr_t rows = Get(queue_, unit_, outer.rows);
        if (rows < 0) {
            DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
            return Code();
        }
        for (;;) {
            if (ks::sql::execution::StopRequested(queue_, unit_)) {
                return Code();
            }
            FetchJoined(outer.unit);
            const DBCRETURN code = Code();
            if (code != DBC_SUCCESS && code != DBC_SUCCESS_WITH_INFO) {
                break;
            }
            if (Filter(node->filter)) {
                Set(queue_, unit_, outer.rows, rows + 1);
                return Code();
            }
            if (Code() < 0) {
                return Code();
            }
        }
        // A RIGHT unit's own unmatched rows come in its second pass.
        if (Code() == DBC_NO_DATA && rows == 0 &&
            (outer.type == DM_JOIN_LEFT || outer.type == DM_JOIN_FULL)) {
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
            SetNullRow(node);
            Set(queue_, unit_, outer.rows, -1);
        }
        return Code();
    }

    DBCRETURN FetchOuter(DMTABLE_S* node) {
        DMOUTERJOINEDTABLE_S& outer = node->table.outer;
        if (outer.unit != nullptr) {
            return FetchUnit(node);
        }
        if (NulledByLeader(node)) {
            return Code();
        }
        // A leader's rows are the complete rows of its span, tested with its
        // ON condition when the last member is read.
        const bool leads = outer.span > 0;
        DBCRETURN code;
        for (;;) {
            if (ks::sql::execution::StopRequested(queue_, unit_)) {
                break;
            }
            code = Read(*outer.base, node->accesskey, DS_POS_GREATER);
            if (code != DBC_SUCCESS && code != DBC_SUCCESS_WITH_INFO) {
                break;
            }
            Set(queue_, unit_, outer.base->positioned, 1);
            if (leads || Filter(node->filter) || Code() < 0) {
                break;
            }
        }
        code = Code();
        if (Stops(code)) {
            SetTableState(node);
            return code;
        }
        SetTableState(node);
        const std::intptr_t rows = Get(queue_, unit_, outer.rows);
        if (code != DBC_NO_DATA) {
            if (!leads) {
                Set(queue_, unit_, outer.rows, rows + 1);
            }
        } else if (rows == 0 && outer.type != DM_JOIN_INNER && outer.type != DM_JOIN_RIGHT) {
            // A RIGHT entry's own unmatched rows come in its second pass.
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
            SetNullRow(node);
            Set(queue_, unit_, outer.rows, 1);
        }
        return Code();
    }

    void SetTableState(DMTABLE_S* node) {
        const DBCRETURN code = Code();
        if (code == DBC_STILL_EXECUTING) {
            return;
        }
        const bool ended = code < 0 || code == DBC_NO_DATA;
        switch (node->type) {
            case DM_TABLE_BASE:
                Set(queue_, unit_, node->table.base.positioned, ended ? 0 : 1);
                break;
            case DM_TABLE_JOINED:
                if (ended) {
                    Set(queue_, unit_, node->table.joined.current, 0);
                }
                break;
            default:
                if (ended) {
                    Set(queue_, unit_, node->table.outer.base->positioned, 0);
                }
                break;
        }
    }

    void SetNullRow(DMTABLE_S* node) {
        switch (node->type) {
            case DM_TABLE_BASE:
                DSSetRowS(queue_, Handle(unit_, node->table.base), 0, 0);
                break;
            case DM_TABLE_JOINED:
                for (int i = 1; i <= Count(node->table.joined.tablelist); ++i) {
                    SetNullRow(Member(node->table.joined.tablelist, i));
                }
                break;
            default:
                if (DMTABLE_S* unit = UnitOf(node)) {
                    SetNullRow(unit);
                } else {
                    DSSetRowS(queue_, Handle(unit_, *node->table.outer.base), 0, 0);
                }
                break;
        }
    }

    DBCHANDLE queue_;
    PRUNUNIT unit_;
    const DMBASETABLE_S* condition_follows_;
    std::int64_t* passed_;
};

DBCRETURN FetchRows(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, int FetchType, DMQUERYPLAN_S* Plan,
                    std::int64_t* passed) {
    DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
    if (FetchType != DM_FETCH_FIRST && FetchType != DM_FETCH_NEXT) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    DMTABLE_S* root = Plan != nullptr ? Plan->table : nullptr;
    if (FetchType == DM_FETCH_FIRST) {
        if (Fetcher(hMsgQueue, RunUnit).Refuse(root)) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        DBCResetMsgCodeS(hMsgQueue, DBC_STILL_EXECUTING);
    } else if (root == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const ks::sql::execution::RootCondition condition =
        RootFilter(hMsgQueue, RunUnit, Plan, root, FetchType);
    Fetcher fetcher(hMsgQueue, RunUnit, root, condition, passed);
    DBCRETURN code = fetcher.FetchPositioned(root, FetchType);
    while (code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO) {
        if (ks::sql::execution::PassesCondition(hMsgQueue, RunUnit, condition)) {
            break;
        }
        code = ks::dbc::MsgCode(hMsgQueue);
        if (code < 0) {
            break;
        }
        code = fetcher.FetchPositioned(root, DM_FETCH_NEXT);
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

}  // namespace

DBCRETURN DMFetchS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, int FetchType, DMQUERYPLAN_S* Plan) {
    return FetchRows(hMsgQueue, RunUnit, FetchType, Plan, nullptr);
}

DBCRETURN DMFetchCountingS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, int FetchType,
                           DMQUERYPLAN_S* Plan, std::int64_t& Passed) {
    return FetchRows(hMsgQueue, RunUnit, FetchType, Plan, &Passed);
}

const DBCVALUE* DMGetResultValueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit,
                                  const SQLRESULTCOLUMN_S* Column) {
    if (DBCGetMsgCodeS(hMsgQueue) < 0 || Column == nullptr) {
        return nullptr;
    }
    if (Column->reference != nullptr) {
        DBCEXECINTPTR* cell = Cell(RunUnit, Column->reference->value);
        return cell != nullptr ? static_cast<const DBCVALUE*>(cell->p) : nullptr;
    }
    return ks::sql::execution::EvaluateValue(hMsgQueue, RunUnit, Column->expression);
}

bool ks::sql::execution::EvaluateFilter(DBCHANDLE queue, PRUNUNIT unit, DBCLEN position) {
    bool accepted = false;
    DBCExecConditionS(queue, unit, position, &accepted);
    return accepted && ks::dbc::MsgCode(queue) >= 0;
}

const DBCVALUE* ks::sql::execution::EvaluateValue(DBCHANDLE queue, PRUNUNIT unit,
                                                  DBCLEN expression) {
    if (expression < 0) {
        return &kNullValue;
    }
    DBCEXECINTPTR top{};
    if (DBCExecCallS(queue, unit, expression) < 0 || DBCExecPopS(queue, unit, &top) < 0) {
        return nullptr;
    }
    return static_cast<const DBCVALUE*>(top.p);
}

DBCRETURN DMGetResultRowS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DMQUERYPLAN_S* Plan,
                          SQL_RESULT_TABLE_S* Result) {
    if (Result == nullptr || Result->valuearray == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const DBCRETURN code = DBCGetMsgCodeS(hMsgQueue);
    const bool no_row = code < 0 || code == DBC_NO_DATA || code == DBC_STILL_EXECUTING;
    for (int i = 0; i <= Result->columns; ++i) {
        DBCVALUE& value = Result->valuearray[i];
        const bool in_result = Result->columnarray != nullptr && Result->columnarray[i] != nullptr;
        const RESULTCOLUMN* column =
            Plan != nullptr && Plan->columnarray != nullptr && i <= Plan->columns
                ? Plan->columnarray[i]
                : nullptr;
        if (no_row || !in_result || column == nullptr) {
            if (!no_row || in_result) {
                value.type = DBC_VALUE_NULL;
            }
            continue;
        }
        if (const DBCVALUE* computed = DMGetResultValueS(hMsgQueue, RunUnit, &column->base)) {
            value = *computed;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
