// Search lists: alternatives (OR) of access predicates that must all hold (AND).
#include "lib/sql/planner/access/searchlist.h"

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
    KSLIST result = c.List();
    compiler::ForEach<std::remove_pointer_t<KSLIST>>(left, [&](KSLIST a) {
        compiler::ForEach<std::remove_pointer_t<KSLIST>>(right, [&](KSLIST b) {
            KSLIST both = CopyOf(c, a);
            AppendAll(c, both, b);
            c.Append(result, both);
        });
    });
    return result;
}

}  // namespace ks::sql::planner
