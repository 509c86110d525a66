// CASE, NULLIF and COALESCE.
#include <vector>

#include "lib/sql/compiler/codegen/context.h"
#include "lib/sql/machine/native.h"

namespace ks::sql::compiler {

namespace {

// The results of a CASE merged into one type: each checked against the
// merged type of those before it; results that are dynamic parameters take
// the merged type at the end.
class ResultMerge {
  public:
    explicit ResultMerge(Context& c) : c_(c) {}

    void Add(DMEXPRESSION_S* node, const DESCRIPTOR& d) {
        // An undefined type marks a result that takes its type from the others, such as a dynamic
        // parameter. It waits in parameters_ because the type it must take is settled only when
        // Finish runs.
        if (d.type == DM_DESC_UNDEFINED) {
            parameters_.push_back(node);
            return;
        }
        if (!seen_) {
            merged_ = d;
            seen_ = true;
            return;
        }
        // CheckTypes stands before ok_ so that it still runs after an earlier mismatch, and
        // merging goes on as well. ok_ remembers the failure until Finish.
        ok_ = CheckTypes(c_.queue, &merged_, &d) && ok_;
        merged_ = CaseType(&merged_, &d);
    }

    // The merged type, or undefined with the message when no result has a
    // type of its own.
    DESCRIPTOR Finish() {
        // A merged type of NULL cannot type a parameter, so CASE WHEN c THEN ? END, whose missing
        // ELSE counts as NULL, ends here with the message. Without parameters the NULL type itself
        // is a valid answer.
        if (!seen_ || (merged_.type == DM_DESC_NULL && !parameters_.empty())) {
            c_.Error(kUndefinedType);
            return DESCRIPTOR{};
        }
        for (DMEXPRESSION_S* node : parameters_) {
            DESCRIPTOR d;
            c_.TypeFromOther(node, &d, merged_);
            merged_.nullable = GetNullable(merged_.nullable, d.nullable);
        }
        return ok_ ? merged_ : DESCRIPTOR{};
    }

  private:
    Context& c_;
    DESCRIPTOR merged_;
    bool seen_ = false;
    bool ok_ = true;
    std::vector<DMEXPRESSION_S*> parameters_;
};

// Emits the first operand, the second operand and one call. The result has the first operand's
// type but is nullable whatever the operands are, since equal operands yield NULL. A set function
// in the second operand is carried over in the flags, because the rest of that descriptor is
// dropped.
DBCLEN NullIf(Context& c, DMCASEABBR_S* node, DESCRIPTOR* descriptor) {
    DBCLEN start = c.Here();
    if (node->argumentlist == nullptr || node->argumentlist->size() != 2) {
        c.Error(kMissingArgument);
        return -1;
    }
    DMEXPRESSION_S* a = (*node->argumentlist)[0];
    DMEXPRESSION_S* b = (*node->argumentlist)[1];
    DESCRIPTOR da;
    DESCRIPTOR db;
    c.Expr(a, &da);
    c.Expr(b, &db);
    c.Call(DMExecuteNullIfS);
    // Typing waits until both operands are compiled, because either may be a parameter that needs
    // the other's type. On failure the caller's descriptor stays undefined, though the code is
    // already emitted.
    if (c.TypeBoth(a, &da, b, &db)) {
        *descriptor = da;
        descriptor->nullable = 1;
        descriptor->flags |= db.flags & DM_DESC_SET_FUNCTION;
    }
    return c.Since(start);
}

// Compiles each argument as a block of its own ending in Stop, and hands the positions of the
// blocks to the call. COALESCE(a, b) becomes: jump to L; A: a, stop; B: b, stop; L: push B, push
// A, push 2, call. The leading jump keeps normal flow from running into the blocks.
DBCLEN Coalesce(Context& c, DMCASEABBR_S* node, DESCRIPTOR* descriptor) {
    DBCLEN start = c.Here();
    if (node->argumentlist == nullptr || node->argumentlist->empty()) {
        c.Error(kMissingArgument);
        return -1;
    }
    DBCLEN skip = c.Jump();
    std::vector<DBCLEN> blocks;
    blocks.reserve(static_cast<std::size_t>(node->argumentlist->size()));
    DESCRIPTOR merged;
    bool seen = false;
    bool ok = true;
    std::vector<DMEXPRESSION_S*> parameters;
    for (DMEXPRESSION_S* argument : *node->argumentlist) {
        blocks.push_back(c.Here());
        DESCRIPTOR d;
        c.Expr(argument, &d);
        c.Stop();
        if (d.type == DM_DESC_UNDEFINED) {
            parameters.push_back(argument);
        } else if (!seen) {
            merged = d;
            seen = true;
        } else {
            ok = CheckTypes(c.queue, &merged, &d) && ok;
            // Worked out before the next line overwrites merged, and stored after it, because
            // COALESCE has its own rule for nullability and must not keep the one CaseType gives.
            int nullable = CoalesceNullable(d.nullable, merged.nullable);
            merged = CaseType(&d, &merged);
            merged.nullable = nullable;
        }
    }
    c.Land(skip);
    // Pushed last to first, so that the first argument's position ends up directly below the
    // count.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        c.PushInt(*it);
    }
    c.PushInt(static_cast<std::intptr_t>(blocks.size()));
    c.Call(DMExecuteCoalesceS);
    if (!seen) {
        c.Error(kUndefinedType);
        return c.Since(start);
    }
    // The parameters take the merged type here; the descriptors made for them are dropped, so they
    // do not change the result's nullability.
    for (DMEXPRESSION_S* argument : parameters) {
        DESCRIPTOR d;
        c.TypeFromOther(argument, &d, merged);
    }
    if (ok) {
        *descriptor = merged;
    }
    return c.Since(start);
}

}  // namespace

DBCLEN CaseExpression(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                      DMQUERYPLAN_S* Plan, DMCASEEXPR_S* Node, DESCRIPTOR* Descriptor) {
    *Descriptor = DESCRIPTOR{};
    if (Node == nullptr) {
        return -1;
    }
    return Node->type == 1 ? CaseAbbrevation(hMsgQueue, hCatalog, Statement, Plan,
                                             Node->data.abbrevation, Descriptor)
                           : CaseSpecification(hMsgQueue, hCatalog, Statement, Plan,
                                               Node->data.specification, Descriptor);
}

DBCLEN CaseAbbrevation(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                       DMQUERYPLAN_S* Plan, DMCASEABBR_S* Node, DESCRIPTOR* Descriptor) {
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    *Descriptor = DESCRIPTOR{};
    if (Node == nullptr) {
        return -1;
    }
    // Type 1 is NULLIF; any other value is compiled as COALESCE.
    return Node->type == 1 ? NullIf(c, Node, Descriptor) : Coalesce(c, Node, Descriptor);
}

// Emits the tests in order, each with its result and a jump to the common end. CASE x WHEN 1 THEN
// 'a' ELSE 'b' END becomes: x, pop to cell; push cell, 1, compare, jump if not zero to L; 'a',
// jump to end; L: 'b'; end. Whichever branch runs, one result is left for the code that follows.
DBCLEN CaseSpecification(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                         DMQUERYPLAN_S* Plan, DMCASESPEC_S* Node, DESCRIPTOR* Descriptor) {
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    *Descriptor = DESCRIPTOR{};
    if (Node == nullptr || Node->whenlist == nullptr) {
        return -1;
    }
    DBCLEN start = c.Here();
    bool simple = Node->type == 1;
    DESCRIPTOR operand;
    DBCLEN cell = -1;
    if (simple) {
        c.Expr(Node->operand, &operand);
        // The operand is evaluated once and kept in a data cell; each WHEN pushes it again from
        // there.
        cell = c.Cells();
        c.PopData(cell);
    }
    ResultMerge results(c);
    std::vector<DBCLEN> to_end;
    to_end.reserve(static_cast<std::size_t>(Node->whenlist->size()));
    bool operand_typed = operand.type != DM_DESC_UNDEFINED;
    for (void* item : *Node->whenlist) {
        if (item == nullptr) {
            continue;  // left by a syntax error
        }
        DMEXPRESSION_S* result = nullptr;
        DBCLEN next = -1;
        if (simple) {
            auto* when = static_cast<DMSIMPLEWHEN_S*>(item);
            c.PushData(cell);
            DESCRIPTOR value;
            c.Expr(when->when, &value);
            c.Call(DMExecuteCompareS);
            // Types are settled WHEN by WHEN. A parameter after WHEN takes the operand's type, and
            // this fails only if the operand has none yet either. A parameter as operand takes the
            // type of the first WHEN value that has one, and later values are checked against
            // that.
            if (!c.TypeFromOther(when->when, &value, operand)) {
                c.Error(kUndefinedType);
            } else if (!operand_typed) {
                operand_typed = c.TypeFromOther(Node->operand, &operand, value);
            } else {
                CheckTypes(c.queue, &operand, &value);
            }
            next = c.JumpNotZero();
            result = when->result;
        } else {
            auto* when = static_cast<DMSEARCHEDWHEN_S*>(item);
            c.Bool(when->when);
            // Only TRUE takes the branch: UNKNOWN goes on to the next WHEN.
            next = c.JumpNotTrue();
            result = when->result;
        }
        DESCRIPTOR d;
        c.Expr(result, &d);
        results.Add(result, d);
        // The end is not known yet, so the jump is collected and landed after the ELSE part. It
        // must be emitted before Land(next), or a failed test would arrive at this jump and skip
        // the remaining branches.
        to_end.push_back(c.Jump());
        c.Land(next);
    }
    if (Node->elsecase != nullptr) {
        DESCRIPTOR d;
        c.Expr(Node->elsecase, &d);
        results.Add(Node->elsecase, d);
    } else {
        // A missing ELSE yields NULL. The null node is harmless to ResultMerge, which keeps nodes
        // only for results of undefined type.
        c.Call(DMExecuteNullS);
        results.Add(nullptr, NullDescriptor());
    }
    for (DBCLEN jump : to_end) {
        c.Land(jump);
    }
    *Descriptor = results.Finish();
    return c.Since(start);
}

}  // namespace ks::sql::compiler
