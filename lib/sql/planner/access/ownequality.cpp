// expression = value where the expression reads this table alone and the
// value tables read before it: a lookup a row index of the table can serve
// where no key does.
#include <utility>

#include "lib/dbc/messages/dbclist.h"
#include "lib/sql/planner/access/analysis.h"
#include "lib/sqloperators/scalarfn_table.h"

namespace ks::sql::planner {

namespace {

bool Arithmetic(int type) {
    return type == DM_EXPR_ADD || type == DM_EXPR_SUBTRACT || type == DM_EXPR_MULTIPLY ||
           type == DM_EXPR_DIVIDE || type == DM_EXPR_NEGATE;
}

}  // namespace

bool Analysis::OwnExpression(const DMEXPRESSION_S* e, bool* reads) const {
    if (e == nullptr) {
        return false;
    }
    if (e->type == DM_EXPR_COLUMN) {
        PDSCOLUMN_S column = nullptr;
        const bool own = GetColumnTable(e->data.columnname, &column) == table && column != nullptr;
        *reads = *reads || own;
        return own;
    }
    if (e->type == DM_EXPR_LITERAL || e->type == DM_EXPR_DATATYPE || e->type == DM_EXPR_INTERVAL) {
        return true;
    }
    if (Arithmetic(e->type)) {
        const DMEXPRESSION_S* left = e->data.operation.left;
        const DMEXPRESSION_S* right = e->data.operation.right;
        return (left != nullptr || right != nullptr) &&
               (left == nullptr || OwnExpression(left, reads)) &&
               (right == nullptr || OwnExpression(right, reads));
    }
    if (e->type == DM_EXPR_FUNCTION && e->data.function != nullptr) {
        // Only a function whose value depends on its arguments alone: the
        // index computes it once per row for every later lookup.
        const DMFUNCTION_S& f = *e->data.function;
        const FunctionDef* def = FindFunction(f.type);
        if (def == nullptr || !def->keyable) {
            return false;
        }
        if (f.argumentlist != nullptr) {
            for (const DMEXPRESSION_S* argument : *f.argumentlist) {
                if (!OwnExpression(argument, reads)) {
                    return false;
                }
            }
        }
        return true;
    }
    return false;
}

void Analysis::OwnEquality(const DMPREDICATE_S* node) const {
    if (node->type != DM_PRED_COMPARISON) {
        return;
    }
    const DMCOMPARISON_S& cmp = node->data.comparison;
    if (cmp.operator_ != DM_OP_EQUAL || cmp.subquery != nullptr) {
        return;
    }
    for (const auto& [own, other] :
         {std::pair{cmp.left, cmp.right}, std::pair{cmp.right, cmp.left}}) {
        // A bare column of a keyed table is the search list's, and one of
        // another table gives no equality of this one: neither is looked up.
        // (Against a bare column of this table the other side is no value.)
        if (own != nullptr && own->type == DM_EXPR_COLUMN && table->table->keys > 0) {
            continue;
        }
        bool reads = false;
        if (!OwnExpression(own, &reads) || !reads) {
            continue;
        }
        const Operand value = Expression(other);
        if (value.kind != kValue || value.dependencies.empty()) {
            continue;
        }
        DMACCESSPREDICATE_S* p =
            AllocAccessPredicate(DM_PREDICATE_VALUE, nullptr, DM_REL_EQ, value.dependencies);
        if (p == nullptr) {
            return;
        }
        p->data.code = ValueBlock(other);
        p->tested = ValueBlock(own);
        p->predicate = Recheck(node);
        if (p->data.code < 0 || p->tested < 0 || p->predicate < 0 ||
            (table->equalities == nullptr && (table->equalities = c.List()) == nullptr)) {
            return;
        }
        c.Append(table->equalities, p);
        return;
    }
}

void Analysis::OwnEqualities(const DMBOOLEXPR_S* condition) const {
    // Only terms every row must pass: an equality under OR or NOT is not.
    OtherTablesTerms others(plan, table);
    for (const DMBOOLEXPR_S* term = condition; term != nullptr;) {
        const bool chain = term->type == DM_BOOL_AND;
        const DMBOOLEXPR_S* left = chain ? term->data.and_.left : term;
        if (left != nullptr && !others.Skip(left)) {
            if (left->type == DM_BOOL_AND) {
                OwnEqualities(left);
            } else if (left->type == DM_BOOL_PREDICATE && left->data.predicate != nullptr) {
                OwnEquality(left->data.predicate);
            }
        }
        term = chain ? term->data.and_.right : nullptr;
    }
}

}  // namespace ks::sql::planner
