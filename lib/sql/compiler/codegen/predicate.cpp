// Search conditions: NOT, AND, OR and the predicates BETWEEN, comparison,
// LIKE, IS NULL and IN over a list of values.
#include <vector>

#include "lib/sql/compiler/codegen/context.h"
#include "lib/sql/compiler/codegen/subquery.h"
#include "lib/sql/machine/native.h"

namespace ks::sql::compiler {

namespace {

// Types the undefined members of `nodes` from the first defined one; false
// (with the message) when none is defined.
bool TypeFromFirstDefined(Context& c, const std::vector<DMEXPRESSION_S*>& nodes,
                          std::vector<DESCRIPTOR>& types) {
    const DESCRIPTOR* defined = nullptr;
    for (const DESCRIPTOR& d : types) {
        if (d.type != DM_DESC_UNDEFINED) {
            defined = &d;
            break;
        }
    }
    if (defined == nullptr) {
        c.Error(kUndefinedType);
        return false;
    }
    // A copy, because the loop passes addresses of entries in the same vector that `defined`
    // points into. With types {undefined, INTEGER, undefined}, entries 0 and 2 are both typed from
    // INTEGER.
    DESCRIPTOR from = *defined;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        c.TypeFromOther(nodes[i], &types[i], from);
    }
    return true;
}

// The tested expression is compiled ahead of the guard, so it runs at every evaluation and stays
// on the stack beneath the arguments of the final call. Only the list values sit inside the
// guarded part.
DBCLEN InValues(Context& c, DMIN_S* node) {
    DBCLEN start = c.Here();
    const int n = node->valuelist != nullptr ? node->valuelist->size() : 0;
    std::vector<DMEXPRESSION_S*> nodes;
    std::vector<DESCRIPTOR> types;
    // One more than the list, since index 0 holds the tested expression. Reserving up front keeps
    // the later pushes from reallocating while Expr holds the address of the last entry.
    nodes.reserve(static_cast<std::size_t>(n) + 1);
    types.reserve(static_cast<std::size_t>(n) + 1);
    nodes.push_back(node->expression);
    types.emplace_back();
    c.Expr(node->expression, &types.back());
    // The values are evaluated once per execution, into an array of cells.
    DBCLEN flag = c.Cells();
    DBCLEN values = c.Cells(n);
    c.PushData(flag);
    // Jumps over the evaluation once the array is filled. Both paths must reach Land with the same
    // stack, which holds because each value is popped into its cell.
    DBCLEN done = c.JumpNotZero();
    for (int i = 0; i < n; ++i) {
        DMEXPRESSION_S* value = (*node->valuelist)[i];
        nodes.push_back(value);
        types.emplace_back();
        c.Expr(value, &types.back());
        // Value i goes i cells past the start: with 8-byte cells the third value (i = 2) is stored
        // at values + 16. The run-time call gets only the start address and the count, so the
        // cells must be contiguous.
        c.PopData(values + i * static_cast<DBCLEN>(sizeof(DBCEXECINTPTR)));
    }
    // Set after the last value is stored, so a nonzero flag means the whole array is ready.
    c.PushInt(1);
    c.PopData(flag);
    c.Land(done);
    c.PushAddress(values);
    c.PushInt(n);
    c.PushInt(node->not_ != 0 ? 1 : 0);
    c.Call(DMExecuteInValuesS);
    // Types are settled only after every operand is compiled, because the first defined type may
    // come from any position in the list.
    if (TypeFromFirstDefined(c, nodes, types)) {
        // Each value is checked against the tested expression, not against its neighbours, and the
        // first mismatch ends the checking.
        for (std::size_t i = 1; i < types.size(); ++i) {
            if (!CheckTypes(c.queue, &types[0], &types[i])) {
                break;
            }
        }
    }
    return c.Since(start);
}

DBCEXECPROC Connective(int type) {
    return type == DM_BOOL_AND ? DMExecuteAndS : DMExecuteOrS;
}

}  // namespace

DBCLEN BooleanExpression(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                         DMQUERYPLAN_S* Plan, DMBOOLEXPR_S* Node) {
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    DBCLEN start = c.Here();
    // Chains of AND (or of OR) nest to the right and may be long: each term
    // is compiled in turn, then the connectives, which gives the code of
    // the nested form without its depth. Both operands are always
    // evaluated.
    std::vector<int> connectives;
    DMBOOLEXPR_S* node = Node;
    while (node != nullptr && (node->type == DM_BOOL_AND || node->type == DM_BOOL_OR)) {
        // The left operand may itself be a chain, so nesting on the left still recurses. OR nodes
        // are read through `and_` too, so both kinds must have their operands there.
        BooleanExpression(hMsgQueue, hCatalog, Statement, Plan, node->data.and_.left);
        connectives.push_back(node->type);
        node = node->data.and_.right;
    }
    if (node != nullptr) {
        if (node->type == DM_BOOL_NOT) {
            BooleanExpression(hMsgQueue, hCatalog, Statement, Plan, node->data.not_.operand);
            c.Call(DMExecuteNotS);
        } else if (node->type == DM_BOOL_PREDICATE) {
            Predicate(hMsgQueue, hCatalog, Statement, Plan, node->data.predicate);
        }
    }
    // Innermost connective first. For a AND (b OR c) the loop above emits a and b and records AND,
    // OR; c follows, then this emits OR and AND, giving a b c OR AND.
    for (auto it = connectives.rbegin(); it != connectives.rend(); ++it) {
        c.Call(Connective(*it));
    }
    return c.Since(start);
}

// Dispatches on the type tag, which must match the member of `data` that is filled. A null node or
// an unknown tag emits nothing and gives -1.
DBCLEN Predicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                 DMQUERYPLAN_S* Plan, DMPREDICATE_S* Node) {
    if (Node == nullptr) {
        return -1;
    }
    auto& data = Node->data;
    switch (Node->type) {
        case DM_PRED_BETWEEN:
            return BetweenPredicate(hMsgQueue, hCatalog, Statement, Plan, &data.between);
        case DM_PRED_COMPARISON:
            return ComparisonPredicate(hMsgQueue, hCatalog, Statement, Plan, &data.comparison);
        case DM_PRED_EXISTS:
            return ExistsPredicate(hMsgQueue, hCatalog, Statement, Plan, &data.exists);
        case DM_PRED_IN:
            return InPredicate(hMsgQueue, hCatalog, Statement, Plan, &data.in);
        case DM_PRED_LIKE:
            return LikePredicate(hMsgQueue, hCatalog, Statement, Plan, &data.like);
        case DM_PRED_NULL:
            return NullPredicate(hMsgQueue, hCatalog, Statement, Plan, &data.null);
        case DM_PRED_QUANTIFIED:
            return QuantifiedPredicate(hMsgQueue, hCatalog, Statement, Plan, &data.quantified);
        default:
            return -1;
    }
}

DBCLEN BetweenPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                        DMQUERYPLAN_S* Plan, DMBETWEEN_S* Node) {
    if (Node == nullptr) {
        return -1;
    }
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    DBCLEN start = c.Here();
    std::vector<DMEXPRESSION_S*> nodes{Node->expression1, Node->expression2, Node->expression3};
    std::vector<DESCRIPTOR> types(3);
    for (std::size_t i = 0; i < 3; ++i) {
        c.Expr(nodes[i], &types[i]);
    }
    c.Call(DMExecuteBetweenS);
    // Negation is a separate instruction on the truth value here, whereas IN, LIKE and IS NULL
    // pass it to their run-time call as an argument.
    if (Node->not_ != 0) {
        c.Call(DMExecuteNotS);
    }
    // Any of the three operands can supply the type for the others. Both bounds are then checked
    // against the tested expression, the second only if the first agrees.
    if (TypeFromFirstDefined(c, nodes, types) && CheckTypes(hMsgQueue, &types[0], &types[1])) {
        CheckTypes(hMsgQueue, &types[0], &types[2]);
    }
    return c.Since(start);
}

DBCLEN ComparisonPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                           DMQUERYPLAN_S* Plan, DMCOMPARISON_S* Node) {
    if (Node == nullptr) {
        return -1;
    }
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    // With a subquery set, the right-hand expression is not looked at.
    if (Node->subquery != nullptr) {
        return CompareWithSubquery(c, Node);
    }
    DBCLEN start = c.Here();
    DESCRIPTOR left;
    DESCRIPTOR right;
    c.Expr(Node->left, &left);
    c.Expr(Node->right, &right);
    // The operator goes on top of the two operands, the same order CompareWithSubquery uses for
    // this call.
    c.PushInt(Node->operator_);
    c.Call(DMExecuteComparisonS);
    c.TypeBoth(Node->left, &left, Node->right, &right);
    return c.Since(start);
}

DBCLEN InPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                   DMQUERYPLAN_S* Plan, DMIN_S* Node) {
    if (Node == nullptr) {
        return -1;
    }
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    return Node->subquery != nullptr ? InSubquery(c, Node) : InValues(c, Node);
}

DBCLEN LikePredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                     DMQUERYPLAN_S* Plan, DMLIKE_S* Node) {
    if (Node == nullptr) {
        return -1;
    }
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    DBCLEN start = c.Here();
    // Each operand falls back to this type on its own instead of borrowing from the other, so a
    // LIKE whose two sides are both untyped still gets types.
    const DESCRIPTOR text = MakeDescriptor(DM_DESC_VARCHAR, 254);
    DESCRIPTOR value;
    DESCRIPTOR pattern;
    c.Expr(Node->expression, &value);
    c.TypeFromOther(Node->expression, &value, text);
    c.Expr(Node->pattern, &pattern);
    c.TypeFromOther(Node->pattern, &pattern, text);
    // The cast keeps a character above 127 positive: byte 0xE9 is pushed as 233, not as -23 where
    // char is signed.
    c.PushInt(static_cast<unsigned char>(Node->escape));
    c.PushInt(Node->not_ != 0 ? 1 : 0);
    c.Call(DMExecuteLikeS);
    return c.Since(start);
}

DBCLEN NullPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                     DMQUERYPLAN_S* Plan, DMNULL_S* Node) {
    if (Node == nullptr) {
        return -1;
    }
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    DBCLEN start = c.Here();
    // Expr needs somewhere to put the type, but it is not used afterwards: a null test has no
    // second operand to agree with.
    DESCRIPTOR value;
    c.Expr(Node->expression, &value);
    c.PushInt(Node->not_ != 0 ? 1 : 0);
    c.Call(DMExecuteNullPredicateS);
    return c.Since(start);
}

}  // namespace ks::sql::compiler
