// column BETWEEN a AND b, and NOT BETWEEN: key ranges between the smaller
// and the larger bound.
#include "lib/sql/compiler/compile.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/planner/access/analysis.h"
#include "lib/sql/planner/access/searchlist.h"

namespace ks::sql::planner {

// Turns a BETWEEN predicate into access predicates on a column, choosing the smaller and the
// larger bound at run time. Between sorts the operands into column and values, tries a range of
// integers first, and otherwise asks Bound for one access predicate per end. Each call of Bound
// emits two code blocks closed by Stop: the test of the column against its bound, then the bound
// alone as the value.
DMACCESSPREDICATE_S* Analysis::Bound(PDSCOLUMN_S column, const DMBETWEEN_S& between, int relation,
                                     int sign,
                                     const std::vector<DMBASETABLE_S*>& dependencies) const {
    DMACCESSPREDICATE_S* p =
        AllocAccessPredicate(DM_PREDICATE_VALUE, column, relation, dependencies);
    if (p == nullptr) {
        return nullptr;
    }
    p->textforms = HeldAsText(*column);
    p->predicate = DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, between.expression1);
    // Sign -1 leaves the smaller bound on the stack and 1 the larger: for x BETWEEN 9 AND 3, the
    // GE predicate gets 3 and the LE predicate gets 9.
    GeneratePushComparedValue(between.expression2, between.expression3, sign);
    const DBCEXECINTPTR op{.i = relation};
    SQLGeneratePushS(c.queue, c.code(), &op);
    SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteComparisonS);
    Stop();
    p->data.code = GeneratePushComparedValue(between.expression2, between.expression3, sign);
    Stop();
    return p;
}

int Analysis::Between(const DMPREDICATE_S* node, KSLIST* list) const {
    const DMBETWEEN_S& between = node->data.between;
    const Operand tested = Expression(between.expression1);
    const Operand low = Expression(between.expression2);
    const Operand high = Expression(between.expression3);
    // Exactly one bound is a column and the other a value here; with columns on both sides the
    // next test gives up.
    if (between.not_ == 0 && tested.kind == kValue && low.kind != high.kind &&
        (low.kind == kColumn || high.kind == kColumn) &&
        (low.kind == kValue || high.kind == kValue)) {
        return BoundBetween(node, tested, low.kind == kColumn ? low : high,
                            low.kind == kColumn ? between.expression3 : between.expression2,
                            low.kind == kColumn ? high : low, list);
    }
    if (tested.kind != kColumn || low.kind != kValue || high.kind != kValue) {
        return kUnrestricted;
    }
    long long first = 0;
    long long last = 0;
    bool exact = false;
    if (between.not_ == 0 && GetIntegerBound(between.expression2, true, &first, &exact) &&
        GetIntegerBound(between.expression3, false, &last, &exact) &&
        IntegerRange(node, tested.column, first, last, list) == kSearchList) {
        return kSearchList;
    }
    // Which bound is the smaller is known only at run time, so each end depends on the tables of
    // both.
    std::vector<DMBASETABLE_S*> dependencies = low.dependencies;
    Join(dependencies, high.dependencies);
    // BETWEEN needs both ends at once, so they share one alternative; NOT BETWEEN 3 AND 9 is two
    // alternatives, below 3 or above 9.
    if (between.not_ == 0) {
        *list = One({Bound(tested.column, between, DM_REL_GE, -1, dependencies),
                     Bound(tested.column, between, DM_REL_LE, 1, dependencies)});
    } else {
        *list = SearchListOr(c, One({Bound(tested.column, between, DM_REL_LT, -1, dependencies)}),
                             One({Bound(tested.column, between, DM_REL_GT, 1, dependencies)}));
    }
    return *list != nullptr ? kSearchList : kUnrestricted;
}

}  // namespace ks::sql::planner
