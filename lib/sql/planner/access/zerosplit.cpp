// Ranges over a key whose bytes sort the negative values after the others
// (a signed big-endian integer that a D-ISAM or Micro Focus file orders by
// its bytes): from 0 up the bytes sort as the values do, and so do they
// among the negative values. A range is read as two: its negative half,
// from the least integer to -1, then the rest from 0, each a range of the
// key's bytes in the values' order, so that the key reads only the records
// of the range, in the values' order, whatever its bounds are when read.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "lib/dbc/messages/dbclist.h"
#include "lib/sql/planner/access/analysis.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"

namespace ks::sql::planner {

namespace {

bool IsRange(int relation) {
    return relation == DM_REL_LT || relation == DM_REL_LE || relation == DM_REL_GT ||
           relation == DM_REL_GE;
}

bool OnColumn(const DMACCESSPREDICATE_S* p, const DSCOLUMN_S* column) {
    return p->column != nullptr && p->column->offset == column->offset &&
           p->column->length == column->length;
}

// Whether a key of the table sorts the column's negative values last.
bool NegativesLast(const DSTABLE_S* table, const DSCOLUMN_S* column) {
    for (int k = 1; table != nullptr && column != nullptr && k <= table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(table, k);
        if (key != nullptr && compiler::KeySortsNegativesLast(*table, *key, *column)) {
            return true;
        }
    }
    return false;
}

// Whether the alternative restricts the column by ranges of known relations
// only, and is no half already.
bool RangesOnly(KSLIST alternative, const DSCOLUMN_S* column) {
    bool ranged = false;
    bool other = false;
    compiler::ForEach<DMACCESSPREDICATE_S>(alternative, [&](DMACCESSPREDICATE_S* p) {
        if (OnColumn(p, column)) {
            const bool range =
                p->type == DM_PREDICATE_VALUE && IsRange(p->relation) && p->half == 0;
            ranged = ranged || range;
            other = other || !range;
        }
    });
    return ranged && !other;
}

// The column of the alternative's first range that is to be read in halves,
// or null.
PDSCOLUMN_S SplitColumn(const DSTABLE_S* table, KSLIST alternative) {
    PDSCOLUMN_S found = nullptr;
    std::vector<const DSCOLUMN_S*> refused;  // looked at once each: a chain may be long
    compiler::ForEach<DMACCESSPREDICATE_S>(alternative, [&](DMACCESSPREDICATE_S* p) {
        if (found != nullptr || p->type != DM_PREDICATE_VALUE || !IsRange(p->relation) ||
            std::any_of(refused.begin(), refused.end(),
                        [&](const DSCOLUMN_S* c) { return OnColumn(p, c); })) {
            return;
        }
        if (NegativesLast(table, p->column) && RangesOnly(alternative, p->column)) {
            found = p->column;
        } else if (p->column != nullptr) {
            refused.push_back(p->column);
        }
    });
    return found;
}

// The least integer a signed binary field of `length` bytes holds.
long long Least(DBCLEN length) {
    return length >= 4 ? std::numeric_limits<std::int32_t>::min()
                       : -(1LL << (8 * static_cast<int>(length) - 1));
}

}  // namespace

DMACCESSPREDICATE_S* Analysis::HalfBound(PDSCOLUMN_S column, int relation, long long value,
                                         int half) const {
    DMACCESSPREDICATE_S* p = AllocAccessPredicate(DM_PREDICATE_VALUE, column, relation, {});
    DMEXPRESSION_S* literal = IntegerLiteral(value);
    if (p == nullptr || literal == nullptr) {
        return nullptr;
    }
    p->half = half;
    p->data.code = ValueBlock(literal);
    // The re-check: the row's column against the bound.
    p->predicate = compiler::CreateColumnReference(c, plan, table, column, nullptr);
    DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, literal);
    const DBCEXECINTPTR op{.i = relation};
    SQLGeneratePushS(c.queue, c.code(), &op);
    SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteComparisonS);
    Stop();
    return p->predicate >= 0 && p->data.code >= 0 ? p : nullptr;
}

bool Analysis::AppendHalves(KSLIST alternative, PDSCOLUMN_S column, KSLIST into) const {
    struct Bound {
        int relation;
        long long value;
    };
    const struct {
        int half;
        int count;
        Bound bounds[2];
    } halves[] = {{-1, 2, {{DM_REL_GE, Least(column->length)}, {DM_REL_LT, 0}}},
                  {1, 1, {{DM_REL_GE, 0}, {}}}};
    for (const auto& half : halves) {
        KSLIST copy = c.List();
        compiler::ForEach<DMACCESSPREDICATE_S>(alternative,
                                               [&](DMACCESSPREDICATE_S* p) { c.Append(copy, p); });
        for (int b = 0; b < half.count; ++b) {
            DMACCESSPREDICATE_S* bound =
                HalfBound(column, half.bounds[b].relation, half.bounds[b].value, half.half);
            if (bound == nullptr) {
                return false;
            }
            c.Append(copy, bound);
        }
        c.Append(into, copy);
    }
    return true;
}

void Analysis::SplitRangesAtZero() const {
    if (ks_lscount(table->searchlist) == 0) {
        return;
    }
    KSLIST split = c.List();
    bool changed = false;
    bool failed = false;
    compiler::ForEach<std::remove_pointer_t<KSLIST>>(table->searchlist, [&](KSLIST alternative) {
        PDSCOLUMN_S column = SplitColumn(table->table, alternative);
        if (column == nullptr) {
            c.Append(split, alternative);
        } else {
            changed = true;
            failed = failed || !AppendHalves(alternative, column, split);
        }
    });
    if (changed && !failed) {
        table->searchlist = split;
    }
}

void SplitRangesAtZero(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table) {
    if (plan == nullptr || table == nullptr || table->table == nullptr) {
        return;
    }
    ColumnNames names;
    Analysis{c, plan, table, names}.SplitRangesAtZero();
}

bool SplitOrderAtZero(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table,
                      PDSCOLUMN_S column) {
    if (plan == nullptr || table == nullptr || table->table == nullptr ||
        !NegativesLast(table->table, column)) {
        return false;
    }
    const int alternatives = ks_lscount(table->searchlist);
    KSLIST first = compiler::FirstOf<std::remove_pointer_t<KSLIST>>(table->searchlist);
    // Already split by its ranges: the two halves of one alternative.
    if (alternatives == 2) {
        KSLIST second = static_cast<KSLIST>(table->searchlist->first->next->element);
        auto half = [&](KSLIST alternative) {
            int found = 0;
            compiler::ForEach<DMACCESSPREDICATE_S>(alternative, [&](DMACCESSPREDICATE_S* p) {
                found = OnColumn(p, column) && p->half != 0 ? p->half : found;
            });
            return found;
        };
        return half(first) == -1 && half(second) == 1;
    }
    if (alternatives > 1) {
        return false;
    }
    bool sought = false;
    compiler::ForEach<DMACCESSPREDICATE_S>(
        first, [&](DMACCESSPREDICATE_S* p) { sought = sought || OnColumn(p, column); });
    if (sought) {
        return false;
    }
    KSLIST empty = c.List();
    KSLIST split = c.List();
    ColumnNames names;
    if (!Analysis{c, plan, table, names}.AppendHalves(first != nullptr ? first : empty, column,
                                                      split)) {
        return false;
    }
    table->searchlist = split;
    return true;
}

}  // namespace ks::sql::planner
