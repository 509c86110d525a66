// column op value and value op column.
#include "lib/sql/compiler/compile.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

namespace {

// Makes an access predicate from a comparison between a column, plain or derived, and a value. The
// side holding the column decides the relation, which is mirrored when the value stands on the
// left: 5 < x is read as x > 5. Comparison then allocates the predicate, emits the code for its
// value and its re-check, and marks it with what later steps may rely on. The list is set only at
// the end, so an earlier return without a restriction leaves it alone, except where a subquery is
// handed to WithSubquery.
int Mirrored(int op) {
    switch (op) {
        case DM_OP_LESS:
            return DM_REL_GT;
        case DM_OP_LESS_EQUAL:
            return DM_REL_GE;
        case DM_OP_GREATER:
            return DM_REL_LT;
        case DM_OP_GREATER_EQUAL:
            return DM_REL_LE;
        default:
            return DM_REL_EQ;
    }
}

}  // namespace

int Analysis::Comparison(const DMPREDICATE_S* node, KSLIST* list) const {
    const DMCOMPARISON_S& cmp = node->data.comparison;
    // Tested before the subquery, so <> gives no key range in either form.
    if (cmp.operator_ == DM_OP_NOT_EQUAL) {
        return kUnrestricted;
    }
    if (cmp.subquery != nullptr) {
        return WithSubquery(node, cmp.left, cmp.operator_, cmp.subquery, kScalar, list);
    }
    const Operand left = Expression(cmp.left);
    const Operand right = Expression(cmp.right);
    int relation = 0;
    const Operand* column = nullptr;
    const Operand* value = nullptr;
    DMEXPRESSION_S* valuenode = nullptr;
    auto restricted = [](const Operand& o) { return o.kind == kColumn || o.kind == kDerived; };
    if (restricted(left) && right.kind == kValue) {
        // The operator's number is used directly as the relation, so the DM_OP and DM_REL codes of
        // these comparisons must agree.
        relation = cmp.operator_;
        column = &left;
        value = &right;
        valuenode = cmp.right;
    } else if (left.kind == kValue && restricted(right)) {
        relation = Mirrored(cmp.operator_);
        column = &right;
        value = &left;
        valuenode = cmp.left;
    } else {
        return kUnrestricted;
    }
    // No bytes of a derived column stand for its field's NULL: against a
    // value that may be NULL the relation waits for the value.
    const bool generic = column->nullable_source && value->maybe_null;
    // Only a derived column can wait for the value; a plain one with this doubt gives no
    // restriction.
    if (generic && column->kind != kDerived) {
        return kUnrestricted;
    }
    DMACCESSPREDICATE_S* p = AllocAccessPredicate(DM_PREDICATE_VALUE, column->column,
                                                  generic ? DM_REL_GENERIC : relation,
                                                  value->dependencies);
    if (p == nullptr) {
        return kUnrestricted;
    }
    if (generic) {
        p->genericrel = RelationUnlessNull(
            [&] { DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, valuenode); },
            relation);
    }
    // A derived column takes the value converted to its type, as its text
    // field holds it.
    p->data.code = column->kind == kDerived ? ConvertedValueBlock(valuenode, *column, relation)
                                            : ValueBlock(valuenode);
    // A negative address means there is no code for the value, and the predicate is not listed.
    if (p->data.code < 0) {
        return kUnrestricted;
    }
    p->predicate = Recheck(node);
    // Needs a relation fixed now and a plain column: ExactTerm refuses derived ones. On an INTEGER
    // field x > 5 qualifies, while x > NULL does not.
    if (!generic && ExactTerm(node, *column)) {
        p->exactterm = node;
    }
    p->textforms = column->kind == kColumn && !generic && HeldAsText(*column->column);
    // Only an equality on a plain column records the node it came from; ranges and derived columns
    // leave source unset here.
    if (column->kind == kColumn && !generic && p->relation == DM_REL_EQ) {
        p->source = node;
    }
    *list = One({p});
    return *list != nullptr ? kSearchList : kUnrestricted;
}

}  // namespace ks::sql::planner
