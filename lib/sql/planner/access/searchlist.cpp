// Search lists: alternatives (OR) of access predicates that must all hold (AND).
#include "lib/sql/planner/access/searchlist.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "lib/dbc/messages/dbclist.h"

namespace ks::sql::planner {

namespace {

KSLIST CopyOf(const Compile& c, KSLIST alternative) {
    KSLIST copy = c.List();
    compiler::ForEach<DMACCESSPREDICATE_S>(alternative,
                                           [&](DMACCESSPREDICATE_S* p) { c.Append(copy, p); });
    return copy;
}

void AppendAll(const Compile& c, KSLIST target, KSLIST source) {
    compiler::ForEach<DMACCESSPREDICATE_S>(source,
                                           [&](DMACCESSPREDICATE_S* p) { c.Append(target, p); });
}

// The integer the WHERE's column = integer literal that `p` stands for
// holds its column to; none for any other predicate.
std::optional<long long> FixedInteger(const DMACCESSPREDICATE_S* p) {
    if (p->type != DM_PREDICATE_VALUE || p->relation != DM_REL_EQ || p->source == nullptr ||
        p->source->type != DM_PRED_COMPARISON) {
        return std::nullopt;
    }
    const DMCOMPARISON_S& comparison = p->source->data.comparison;
    for (const DMEXPRESSION_S* side : {comparison.left, comparison.right}) {
        if (side != nullptr && side->type == DM_EXPR_LITERAL && side->data.value != nullptr &&
            side->data.value->type == DBC_VALUE_INTEGER) {
            return side->data.value->data.i;
        }
    }
    return std::nullopt;
}

// Whether `a` and `b` hold the same column to integers: equal ones (same),
// or different ones (no row passes both).
enum class Fixed { kNo, kSame, kDifferent };
Fixed FixedTogether(const DMACCESSPREDICATE_S* a, const DMACCESSPREDICATE_S* b) {
    if (a->column != b->column) {
        return Fixed::kNo;
    }
    const std::optional<long long> x = FixedInteger(a);
    const std::optional<long long> y = x ? FixedInteger(b) : std::nullopt;
    if (!y) {
        return Fixed::kNo;
    }
    return *x == *y ? Fixed::kSame : Fixed::kDifferent;
}

// Whether no row can pass every predicate of `alternative`.
bool Contradictory(const std::vector<DMACCESSPREDICATE_S*>& alternative) {
    for (std::size_t i = 0; i < alternative.size(); ++i) {
        for (std::size_t j = i + 1; j < alternative.size(); ++j) {
            if (FixedTogether(alternative[i], alternative[j]) == Fixed::kDifferent) {
                return true;
            }
        }
    }
    return false;
}

// Whether every row that passes all of `narrow` passes all of `wide`: each
// predicate of `wide` is one of `narrow`'s, or holds its column to the same
// integer as one of them.
bool Covers(const std::vector<DMACCESSPREDICATE_S*>& wide,
            const std::vector<DMACCESSPREDICATE_S*>& narrow) {
    return std::all_of(wide.begin(), wide.end(), [&](const DMACCESSPREDICATE_S* w) {
        return std::any_of(narrow.begin(), narrow.end(), [&](const DMACCESSPREDICATE_S* n) {
            return n == w || FixedTogether(n, w) == Fixed::kSame;
        });
    });
}

// Drops from `alternative` each predicate that holds its column to the same
// integer as one before it: the rows it passes are the same.
void DropRepeats(std::vector<DMACCESSPREDICATE_S*>& alternative) {
    std::vector<DMACCESSPREDICATE_S*> kept;
    for (DMACCESSPREDICATE_S* p : alternative) {
        if (std::none_of(kept.begin(), kept.end(), [&](const DMACCESSPREDICATE_S* k) {
                return FixedTogether(k, p) == Fixed::kSame;
            })) {
            kept.push_back(p);
        }
    }
    alternative.swap(kept);
}

// The alternatives are compared predicate by predicate, pair by pair: past
// this many predicates among them all they are kept as they are, and the
// bound on the number of alternatives holds their growth instead (a long
// chain of ANDed pairs is not compared at a cost growing with its square
// at every term).
constexpr std::size_t kMostComparedPredicates = 128;

// The alternatives of `product` worth reading: none that no row passes,
// and none whose rows another one kept reads too (of alternatives that
// read the same rows, the first). At least one stays, so that a condition
// no row meets still reads by key.
std::vector<std::size_t> Needed(std::vector<std::vector<DMACCESSPREDICATE_S*>>& product) {
    std::size_t predicates = 0;
    for (const auto& alternative : product) {
        predicates += alternative.size();
    }
    std::vector<std::size_t> possible;
    for (std::size_t i = 0; i < product.size(); ++i) {
        if (predicates <= kMostComparedPredicates) {
            DropRepeats(product[i]);
            if (Contradictory(product[i])) {
                continue;
            }
        }
        possible.push_back(i);
    }
    if (predicates > kMostComparedPredicates || possible.empty()) {
        return possible.empty() && !product.empty() ? std::vector<std::size_t>{0} : possible;
    }
    std::vector<std::size_t> needed;
    for (std::size_t i : possible) {
        const bool read_by_another = std::any_of(possible.begin(), possible.end(), [&](auto j) {
            return j != i && Covers(product[j], product[i]) &&
                   (j < i || !Covers(product[i], product[j]));
        });
        if (!read_by_another) {
            needed.push_back(i);
        }
    }
    return needed;
}

}  // namespace

KSLIST SearchListOr(const Compile& c, KSLIST left, KSLIST right) {
    KSLIST result = c.List();
    for (KSLIST side : {left, right}) {
        compiler::ForEach<std::remove_pointer_t<KSLIST>>(
            side, [&](KSLIST alternative) { c.Append(result, CopyOf(c, alternative)); });
    }
    return result;
}

void MoveAlternatives(const Compile& c, KSLIST target, KSLIST source) {
    compiler::ForEach<std::remove_pointer_t<KSLIST>>(
        source, [&](KSLIST alternative) { c.Append(target, alternative); });
}

bool TooManyAlternatives(KSLIST left, KSLIST right) {
    constexpr long kMostAlternatives = 16;
    const long a = ks_lscount(left);
    const long b = ks_lscount(right);
    return a > 1 && b > 1 && a * b > kMostAlternatives;
}

KSLIST SearchListAnd(const Compile& c, KSLIST left, KSLIST right) {
    if (TooManyAlternatives(left, right)) {
        return ks_lscount(left) < ks_lscount(right) ? left : right;
    }
    if (ks_lscount(left) == 0) {
        return right;
    }
    if (ks_lscount(right) == 0) {
        return left;
    }
    if (ks_lscount(left) == 1 && ks_lscount(right) == 1) {
        KSLIST a = compiler::FirstOf<std::remove_pointer_t<KSLIST>>(left);
        KSLIST b = compiler::FirstOf<std::remove_pointer_t<KSLIST>>(right);
        if (ks_lscount(b) < ks_lscount(a)) {
            AppendAll(c, a, b);
            return left;
        }
        AppendAll(c, b, a);
        return right;
    }
    std::vector<std::vector<DMACCESSPREDICATE_S*>> product;
    compiler::ForEach<std::remove_pointer_t<KSLIST>>(left, [&](KSLIST a) {
        compiler::ForEach<std::remove_pointer_t<KSLIST>>(right, [&](KSLIST b) {
            std::vector<DMACCESSPREDICATE_S*>& both = product.emplace_back();
            for (KSLIST side : {a, b}) {
                compiler::ForEach<DMACCESSPREDICATE_S>(
                    side, [&](DMACCESSPREDICATE_S* p) { both.push_back(p); });
            }
        });
    });
    KSLIST result = c.List();
    for (std::size_t i : Needed(product)) {
        KSLIST alternative = c.List();
        for (DMACCESSPREDICATE_S* p : product[i]) {
            c.Append(alternative, p);
        }
        c.Append(result, alternative);
    }
    return result;
}

}  // namespace ks::sql::planner
