// column BETWEEN a AND b over a binary integer whose key the file orders by
// its bytes (a D-ISAM or Micro Focus file: little-endian or signed bytes do
// not sort as the values do): when a and b are known at compile time and
// few integers lie between them, the range is the list of those integers,
// each positioned as an equal value, so that the key reads only the records
// the range returns instead of the whole file.
//
// Signed big-endian bytes sort as the values do within each sign. There a
// list costs a start per integer, found or not, where a range costs one
// start and a read per record (and one for the record behind it): only a
// list of at most `kMostStartsOverARange` integers is cheaper. A wider range
// within one sign is read as that half alone; one across zero is left to
// its comparisons, which are read in two halves (zerosplit.cpp).
#include <algorithm>
#include <limits>
#include <map>

#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/sql/planner/access/analysis.h"
#include "lib/sql/compiler/query/querycompile.h"

namespace ks::sql::planner {
namespace {

// The most integers a range is listed as: each one a start of the file.
constexpr long long kMostListedIntegers = 10000;
// The same where the key sorts the column's negative values last.
constexpr long long kMostStartsOverARange = 2;

// Whether a key of the table sorts the column's negative values last.
bool SortsNegativesLast(const DSTABLE_S& table, const DSCOLUMN_S& column) {
    for (int k = 1; k <= table.keys; ++k) {
        const DSKEY_S* key = DSKeyAt(&table, k);
        if (key != nullptr && compiler::KeySortsNegativesLast(table, *key, column)) {
            return true;
        }
    }
    return false;
}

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

// The bounds known for one column: the least integer the lower bounds
// leave and the greatest the upper bounds leave.
struct Bounds {
    DMEXPRESSION_S* column = nullptr;  // the column's expression
    const DMPREDICATE_S* first = nullptr;
    bool has_low = false;
    bool has_high = false;
    long long low = 0;
    long long high = 0;
    std::vector<const DMPREDICATE_S*> terms;  // the comparisons that gave them
    // The one comparison that gave each bound, where it compares as the
    // key's test of a record does (Analysis::ExactTerm); else null.
    const DMPREDICATE_S* exact_low = nullptr;
    const DMPREDICATE_S* exact_high = nullptr;
    int lows = 0;
    int highs = 0;
};

// Each bound of a half (`HalfBound`) stands for the one comparison that
// gave it: an integer field holds the same values within the bound as
// within the comparison.
void MarkExactBounds(KSLIST list, const Bounds& b) {
    compiler::ForEach<std::remove_pointer_t<KSLIST>>(list, [&](KSLIST alternative) {
        compiler::ForEach<DMACCESSPREDICATE_S>(alternative, [&](DMACCESSPREDICATE_S* p) {
            if (p->half == 0) {
                return;
            }
            if (p->relation == DM_REL_GE && b.lows == 1) {
                p->exactterm = b.exact_low;
            } else if (p->relation == DM_REL_LE && b.highs == 1) {
                p->exactterm = b.exact_high;
            }
        });
    });
}

}  // namespace

int Analysis::IntegerBounds(std::span<const DMPREDICATE_S* const> terms, KSLIST* list,
                            std::pmr::vector<const DMPREDICATE_S*>* covered) const {
    std::map<PDSCOLUMN_S, Bounds> columns;
    for (const DMPREDICATE_S* term : terms) {
        const DMCOMPARISON_S& cmp = term->data.comparison;
        if (term == nullptr || term->type != DM_PRED_COMPARISON || cmp.subquery != nullptr ||
            cmp.left == nullptr || cmp.right == nullptr) {
            continue;
        }
        // A plain column against a known integer only: the analysis of other
        // expressions may add derived columns to the table.
        const bool column_left = cmp.left->type == DM_EXPR_COLUMN;
        DMEXPRESSION_S* named = column_left ? cmp.left : cmp.right;
        if (named->type != DM_EXPR_COLUMN) {
            continue;
        }
        // column op v, with op turned round where v stands left.
        int op = cmp.operator_;
        if (!column_left) {
            op = op == DM_OP_LESS            ? DM_OP_GREATER
                 : op == DM_OP_LESS_EQUAL    ? DM_OP_GREATER_EQUAL
                 : op == DM_OP_GREATER       ? DM_OP_LESS
                 : op == DM_OP_GREATER_EQUAL ? DM_OP_LESS_EQUAL
                                             : op;
        }
        const bool lower = op == DM_OP_GREATER || op == DM_OP_GREATER_EQUAL;
        long long v = 0;
        bool exact = false;
        if (!GetIntegerBound(column_left ? cmp.right : cmp.left, lower, &v, &exact)) {
            continue;
        }
        const Operand column = Expression(named);
        if (column.kind != kColumn) {
            continue;
        }
        Bounds& b = columns[column.column];
        b.column = named;
        b.first = b.first != nullptr ? b.first : term;
        const DMPREDICATE_S* exact_term = ExactTerm(term, column) ? term : nullptr;
        // A strict bound excludes itself only where it is an integer.
        if (lower) {
            const long long low = op == DM_OP_GREATER && exact ? v + 1 : v;
            b.low = b.has_low ? std::max(b.low, low) : low;
            b.has_low = true;
            b.terms.push_back(term);
            b.exact_low = exact_term;
            ++b.lows;
        } else if (op == DM_OP_LESS || op == DM_OP_LESS_EQUAL) {
            const long long high = op == DM_OP_LESS && exact ? v - 1 : v;
            b.high = b.has_high ? std::min(b.high, high) : high;
            b.has_high = true;
            b.terms.push_back(term);
            b.exact_high = exact_term;
            ++b.highs;
        }
    }
    for (const auto& [column, b] : columns) {
        // An empty range (low above high) is left to the comparisons: as a
        // BETWEEN it would hold between the bounds the other way round.
        if (!b.has_low || !b.has_high || b.low > b.high) {
            continue;
        }
        auto* between = c.New<DMPREDICATE_S>();
        DMEXPRESSION_S* low = IntegerLiteral(b.low);
        DMEXPRESSION_S* high = IntegerLiteral(b.high);
        if (between == nullptr || low == nullptr || high == nullptr) {
            return kUnrestricted;
        }
        between->type = DM_PRED_BETWEEN;
        between->pos = b.first->pos;
        between->data.between = DMBETWEEN_S{0, b.column, low, high};
        if (IntegerRange(between, column, b.low, b.high, list) == kSearchList) {
            MarkExactBounds(*list, b);
            covered->assign(b.terms.begin(), b.terms.end());
            return kSearchList;
        }
    }
    return kUnrestricted;
}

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
    if (first > last) {
        return kUnrestricted;
    }
    if (last - first >= kMostStartsOverARange && SortsNegativesLast(*table->table, *column)) {
        if (first < 0 && last >= 0) {
            return kUnrestricted;
        }
        // Both bounds re-check the row: they may be the field's ends where
        // the statement's lie beyond them.
        const int half = first < 0 ? -1 : 1;
        DMACCESSPREDICATE_S* from = HalfBound(column, DM_REL_GE, first, half);
        DMACCESSPREDICATE_S* to = HalfBound(column, DM_REL_LE, last, half);
        if (from == nullptr || to == nullptr) {
            return kUnrestricted;
        }
        *list = One({from, to});
        return *list != nullptr ? kSearchList : kUnrestricted;
    }
    if (last - first >= kMostListedIntegers) {
        return kUnrestricted;
    }
    DMACCESSPREDICATE_S* p = AllocAccessPredicate(DM_PREDICATE_LIST, column, DM_REL_EQ, {});
    if (p == nullptr) {
        return kUnrestricted;
    }
    p->predicate = Recheck(node);
    p->data.list = c.List();
    for (long long v = first; v <= last; ++v) {
        DMEXPRESSION_S* literal = IntegerLiteral(v);
        auto* code = c.New<DBCLEN>();
        if (literal == nullptr || code == nullptr) {
            return kUnrestricted;
        }
        *code = ValueBlock(literal);
        c.Append(p->data.list, code);
    }
    *list = One({p});
    return *list != nullptr ? kSearchList : kUnrestricted;
}

}  // namespace ks::sql::planner
