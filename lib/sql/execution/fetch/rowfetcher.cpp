// unity: alone
// Nested-loop reading of a query's table tree.
#include "lib/sql/execution/fetch/rowfetcher.h"

#include <vector>

#include "lib/base/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/execution/fetch/keyposition.h"
#include "lib/sql/execution/fetch/rowindex.h"
#include "lib/sql/execution/fetch/stopcheck.h"
#include "lib/sql/machine/filter.h"

namespace {

const DBCVALUE kNullValue{};

DBCEXECINTPTR* Cell(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    return static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, offset));
}

// Reads and writes a run-unit cell; a cell outside the data area reads 0
// and is an internal error.
std::intptr_t Get(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    DBCEXECINTPTR* cell = Cell(queue, unit, offset);
    if (cell == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Row fetcher state outside the data area");
        return 0;
    }
    return cell->i;
}

void Set(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset, std::intptr_t value) {
    if (DBCEXECINTPTR* cell = Cell(queue, unit, offset); cell != nullptr) {
        cell->i = value;
    } else {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Row fetcher state outside the data area");
    }
}

DBCHANDLE Handle(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base) {
    DBCEXECINTPTR* cell = Cell(queue, unit, base.handle);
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

// Whether `list` holds `element`; its current position stays.
bool Holds(KSLIST list, const void* element) {
    for (auto* node = list != nullptr ? list->first : nullptr; node != nullptr; node = node->next) {
        if (node->element == element) {
            return true;
        }
    }
    return false;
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
            placed = member->type == DM_TABLE_BASE && Holds(member->conjuncts, c->element);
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
// runs once per row. Decided at the first fetch, kept in the run unit.
DBCLEN RootFilter(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* plan, const DMTABLE_S* root,
                  int fetch_type) {
    const DMWHERETERMS_S* terms = plan->whereterms;
    if (terms == nullptr || root->filter != terms->whole) {
        return root->filter;
    }
    constexpr std::intptr_t kWhole = 1;
    constexpr std::intptr_t kUnplaced = 2;
    std::intptr_t choice = fetch_type == DM_FETCH_FIRST ? 0 : Get(queue, unit, terms->choice);
    if (choice != kWhole && choice != kUnplaced) {
        choice = AllPlaced(plan, root) ? kUnplaced : kWhole;
        Set(queue, unit, terms->choice, choice);
    }
    return choice == kUnplaced ? terms->unplaced : root->filter;
}

// Whether `node` is `a FULL OUTER JOIN b ON c` of two tables, the one form
// of FULL join the fetcher reads.
bool FullPair(const DMTABLE_S* node) {
    if (node == nullptr || node->type != DM_TABLE_JOINED ||
        Count(node->table.joined.tablelist) != 2) {
        return false;
    }
    const DMTABLE_S* left = Member(node->table.joined.tablelist, 1);
    const DMTABLE_S* right = Member(node->table.joined.tablelist, 2);
    return left->type == DM_TABLE_BASE && right->type == DM_TABLE_OUTER &&
           right->table.outer.type == DM_JOIN_FULL && right->table.outer.span == 0 &&
           right->table.outer.leader == nullptr;
}

class Fetcher {
  public:
    Fetcher(DBCHANDLE queue, PRUNUNIT unit) : queue_(queue), unit_(unit) {}

    // The joins this fetcher cannot read correctly, refused before a read.
    bool Refuse(const DMTABLE_S* node) {
        if (node == nullptr) {
            DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "The query has no table tree");
            return true;
        }
        if (FullPair(node)) {
            return false;
        }
        if (node->type == DM_TABLE_OUTER &&
            (node->table.outer.type == DM_JOIN_RIGHT || node->table.outer.type == DM_JOIN_FULL)) {
            DBCRegisterMsgS(queue_, "42000", 0, DBC_ERROR,
                            "RIGHT and FULL OUTER JOIN are not supported; use LEFT OUTER JOIN");
            return true;
        }
        if (node->type == DM_TABLE_JOINED) {
            for (int i = 1; i <= Count(node->table.joined.tablelist); ++i) {
                if (Refuse(Member(node->table.joined.tablelist, i))) {
                    return true;
                }
            }
        }
        return false;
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
                    break;
                default:
                    Set(queue_, unit_, node->table.outer.base->positioned, 0);
                    Set(queue_, unit_, node->table.outer.rows, 0);
                    break;
            }
        }
        return FetchRow(node);
    }

  private:
    DBCRETURN Code() const { return DBCGetMsgCodeS(queue_); }

    DBCRETURN ReadBase(const DMBASETABLE_S& base, int accesskey, int relation) {
        DBCHANDLE handle = Handle(queue_, unit_, base);
        if (handle == nullptr) {
            DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR,
                            "Table not open: ", base.name != nullptr ? base.name : "");
            return Code();
        }
        const bool positioned = Get(queue_, unit_, base.positioned) != 0;
        DBCRETURN code = DSSetRowS(queue_, handle, 3, 0);
        if (code >= 0) {
            code = DSFetchS(queue_, handle, positioned ? DS_FETCH_NEXT : DS_FETCH_POSITION,
                            accesskey, 0, relation, nullptr);
        }
        return code;
    }

    // The next row of a table: through its key plans, its row index, or in
    // the order of `accesskey`.
    DBCRETURN Read(DMBASETABLE_S& base, int accesskey, int relation) {
        if (Count(base.accesslist) > 0) {
            return ks::sql::execution::FetchWithKey(queue_, unit_, base);
        }
        if (ks::sql::execution::UsesRowIndex(queue_, unit_, base)) {
            return ks::sql::execution::FetchWithRowIndex(queue_, unit_, base);
        }
        return Code() < 0 ? Code() : ReadBase(base, accesskey, relation);
    }

    DBCRETURN FetchRow(DMTABLE_S* node) {
        switch (node->type) {
            case DM_TABLE_BASE:
                FetchBase(node);
                break;
            case DM_TABLE_JOINED:
                if (FullPair(node)) {
                    FetchFull(node);
                } else {
                    FetchJoined(node);
                }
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
            if (Passes(node->conjuncts) || Code() < 0) {
                return;
            }
        }
    }

    bool Passes(KSLIST conjuncts) {
        for (int i = 1; i <= Count(conjuncts); ++i) {
            const auto* conjunct =
                static_cast<const DMCONJUNCT_S*>(ks_lssetpos(conjuncts, KS_LS_NUMBER, &i));
            if (!Filter(conjunct->code)) {
                return false;
            }
        }
        return true;
    }

    // Advances the nested loop of a join list by one complete row.
    void FetchJoined(DMTABLE_S* node) {
        DMJOINEDTABLE_S& joined = node->table.joined;
        const int members = Count(joined.tablelist);
        int current = static_cast<int>(Get(queue_, unit_, joined.current));
        DBCRETURN code = DBC_SUCCESS;
        // Moves member `current`; on a row the next member is the one to
        // start. False when the loop must hand an error or 2 up.
        auto move = [&](int orientation) {
            DMTABLE_S* member = Member(joined.tablelist, current);
            code = FetchPositioned(member, orientation);
            while (!Stops(code) && code != DBC_NO_DATA &&
                   !CompletesSpans(joined.tablelist, member, current)) {
                code = Code();
                if (!Stops(code)) {
                    code = FetchPositioned(member, DM_FETCH_NEXT);
                }
            }
            if (Stops(code)) {
                Set(queue_, unit_, joined.current, current);
                return false;
            }
            if (code != DBC_NO_DATA) {
                ++current;
            }
            return true;
        };
        if (current == 0) {
            current = 1;
        } else if (!move(DM_FETCH_NEXT)) {
            return;
        }
        for (;;) {
            // Forward: start every member after the one that moved.
            while (code != DBC_NO_DATA && current <= members) {
                if (!move(DM_FETCH_FIRST)) {
                    return;
                }
            }
            if (code != DBC_NO_DATA) {
                Set(queue_, unit_, joined.current, members);
                return;
            }
            // Back: advance the member before the exhausted one.
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
            --current;
            if (current < 1) {
                Set(queue_, unit_, joined.current, 0);
                DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
                return;
            }
            if (!move(DM_FETCH_NEXT)) {
                return;
            }
        }
    }

    // A FULL OUTER JOIN of two tables: the rows of the LEFT join, then every
    // row of the right table that no row of the left one matches, with the
    // left table's null row. The join list's entry cell tells the passes
    // apart: past its members it holds the second pass, then its end.
    void FetchFull(DMTABLE_S* node) {
        DMJOINEDTABLE_S& joined = node->table.joined;
        const std::intptr_t unmatched = Count(joined.tablelist) + 1;
        const std::intptr_t ended = unmatched + 1;
        const std::intptr_t pass = Get(queue_, unit_, joined.current);
        DMTABLE_S* left = Member(joined.tablelist, 1);
        DMTABLE_S* right = Member(joined.tablelist, 2);
        DMBASETABLE_S& preserved = *right->table.outer.base;
        if (pass == ended) {
            DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
            return;
        }
        if (pass != unmatched) {
            FetchJoined(node);
            if (Code() != DBC_NO_DATA) {
                return;
            }
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
            Set(queue_, unit_, joined.current, unmatched);
            Set(queue_, unit_, preserved.positioned, 0);
        }
        for (;;) {
            if (ks::sql::execution::StopRequested(queue_, unit_)) {
                return;
            }
            const DBCRETURN code = ReadBase(preserved, right->accesskey, DS_POS_FIRST);
            if (code != DBC_SUCCESS && code != DBC_SUCCESS_WITH_INFO) {
                Set(queue_, unit_, preserved.positioned, 0);
                if (code == DBC_NO_DATA) {
                    Set(queue_, unit_, joined.current, ended);
                }
                return;
            }
            Set(queue_, unit_, preserved.positioned, 1);
            const bool matched = Matches(*left, right->filter);
            if (Code() < 0) {
                return;
            }
            if (!matched) {
                SetNullRow(left);
                return;
            }
        }
    }

    // Whether a row of the base table `entry` passes the ON condition `on`
    // with the current rows of the other tables.
    bool Matches(DMTABLE_S& entry, DBCLEN on) {
        DMBASETABLE_S& base = entry.table.base;
        Set(queue_, unit_, base.positioned, 0);
        bool matched = false;
        while (!matched && !ks::sql::execution::StopRequested(queue_, unit_)) {
            const DBCRETURN code = ReadBase(base, entry.accesskey, DS_POS_FIRST);
            if (code != DBC_SUCCESS && code != DBC_SUCCESS_WITH_INFO) {
                DBCResetMsgCodeS(queue_, DBC_NO_DATA);
                break;
            }
            Set(queue_, unit_, base.positioned, 1);
            matched = Filter(on);
            if (Code() < 0) {
                break;
            }
        }
        Set(queue_, unit_, base.positioned, 0);
        return matched;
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

    DBCRETURN FetchOuter(DMTABLE_S* node) {
        DMOUTERJOINEDTABLE_S& outer = node->table.outer;
        if (LeaderNulled(outer)) {
            // Its leader gave its null row: so does this member, once.
            if (Get(queue_, unit_, outer.rows) == 0) {
                SetNullRow(node);
                Set(queue_, unit_, outer.rows, 1);
            } else {
                DBCRegisterMsgCodeS(queue_, DBC_NO_DATA);
            }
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
        } else if (rows == 0 && outer.type != DM_JOIN_INNER) {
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
                DSSetRowS(queue_, Handle(queue_, unit_, node->table.base), 0, 0);
                break;
            case DM_TABLE_JOINED:
                for (int i = 1; i <= Count(node->table.joined.tablelist); ++i) {
                    SetNullRow(Member(node->table.joined.tablelist, i));
                }
                break;
            default:
                DSSetRowS(queue_, Handle(queue_, unit_, *node->table.outer.base), 0, 0);
                break;
        }
    }

    DBCHANDLE queue_;
    PRUNUNIT unit_;
};

}  // namespace

DBCRETURN DMFetchS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, int FetchType, DMQUERYPLAN_S* Plan) {
    DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
    if (FetchType != DM_FETCH_FIRST && FetchType != DM_FETCH_NEXT) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    Fetcher fetcher(hMsgQueue, RunUnit);
    DMTABLE_S* root = Plan != nullptr ? Plan->table : nullptr;
    if (FetchType == DM_FETCH_FIRST) {
        if (fetcher.Refuse(root)) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        DBCResetMsgCodeS(hMsgQueue, DBC_STILL_EXECUTING);
    } else if (root == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const DBCLEN filter = RootFilter(hMsgQueue, RunUnit, Plan, root, FetchType);
    DBCRETURN code = fetcher.FetchPositioned(root, FetchType);
    while (code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO) {
        if (fetcher.Filter(filter)) {
            break;
        }
        code = DBCGetMsgCodeS(hMsgQueue);
        if (code < 0) {
            break;
        }
        code = fetcher.FetchPositioned(root, DM_FETCH_NEXT);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

const DBCVALUE* DMGetResultValueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit,
                                  const SQLRESULTCOLUMN_S* Column) {
    if (DBCGetMsgCodeS(hMsgQueue) < 0 || Column == nullptr) {
        return nullptr;
    }
    if (Column->reference != nullptr) {
        DBCEXECINTPTR* cell = Cell(hMsgQueue, RunUnit, Column->reference->value);
        return cell != nullptr ? static_cast<const DBCVALUE*>(cell->p) : nullptr;
    }
    return ks::sql::execution::EvaluateValue(hMsgQueue, RunUnit, Column->expression);
}

bool ks::sql::execution::EvaluateFilter(DBCHANDLE queue, PRUNUNIT unit, DBCLEN position) {
    bool accepted = false;
    DBCExecConditionS(queue, unit, position, &accepted);
    return accepted && DBCGetMsgCodeS(queue) >= 0;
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
