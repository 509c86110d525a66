// column IN (value, ...): one key value after the other.
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

// NOT IN restricts nothing, and IN over a subquery goes to WithSubquery as an equal comparison. A
// plain list becomes one DM_PREDICATE_LIST predicate on the column, with a code block per value in
// the statement's order.
int Analysis::InList(const DMPREDICATE_S* node, KSLIST* list) const {
    const DMIN_S& in = node->data.in;
    if (in.not_ == 0 && in.subquery != nullptr) {
        return WithSubquery(node, in.expression, DM_OP_EQUAL, in.subquery, kRows, list);
    }
    const Operand tested = Expression(in.expression);
    if (in.not_ != 0 || in.subquery != nullptr || in.valuelist == nullptr ||
        tested.kind != kColumn) {
        return kUnrestricted;
    }
    std::vector<DMBASETABLE_S*> dependencies;
    // One element that is no value, such as a column of this table, gives up the whole list:
    // records equal to it would be missed by the keys of the others. The tables the elements
    // depend on are gathered first, because the predicate is allocated with them.
    for (const DMEXPRESSION_S* value : *in.valuelist) {
        const Operand o = Expression(value);
        if (o.kind != kValue) {
            return kUnrestricted;
        }
        Join(dependencies, o.dependencies);
    }
    DMACCESSPREDICATE_S* p =
        AllocAccessPredicate(DM_PREDICATE_LIST, tested.column, DM_REL_EQ, dependencies);
    if (p == nullptr) {
        return kUnrestricted;
    }
    p->predicate = Recheck(node);
    p->exactterm = ExactTerm(node, tested) ? node : nullptr;
    p->textforms = HeldAsText(*tested.column);
    p->data.list = c.List();
    for (DMEXPRESSION_S* value : *in.valuelist) {
        auto* code = c.New<DBCLEN>();
        if (code == nullptr) {
            return kUnrestricted;
        }
        *code = ValueBlock(value);
        c.Append(p->data.list, code);
    }
    *list = One({p});
    return *list != nullptr ? kSearchList : kUnrestricted;
}

}  // namespace ks::sql::planner
