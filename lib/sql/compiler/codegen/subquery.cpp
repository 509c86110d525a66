// Subqueries: their values for comparisons and EXISTS, their rows for IN and
// the quantified comparisons.
#include "lib/sql/compiler/codegen/subquery.h"

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/subquery.h"

namespace ks::sql::compiler {

namespace {

// Skips the code that follows when the once-per-execution cell is set; the
// jump to land after it.
DBCLEN OnceGuard(Context& c, DBCLEN flag) {
    c.PushData(flag);
    return c.JumpNotZero();
}

void SetOnce(Context& c, DBCLEN flag) {
    c.PushInt(1);
    c.PopData(flag);
}

// An uncorrelated subquery compiled for the rows it gives, with the cell
// that tells its rows are ready in this execution.
struct SharedSubquery {
    const DMQUERYPLAN_S* outer;
    const DMQUERY_S* query;
    DMSUBQUERY_S compiled;
    DBCLEN ready;
};

SharedSubquery* FindShared(const Context& c, const DMQUERY_S* query) {
    KSLIST list = c.statement->shared_subqueries;
    for (void* element = list != nullptr ? ks_lssetpos(list, KS_LS_FIRST, nullptr) : nullptr;
         element != nullptr; element = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
        auto* shared = static_cast<SharedSubquery*>(element);
        if (shared->outer == c.plan && shared->query == query) {
            return shared;
        }
    }
    return nullptr;
}

// Remembers an uncorrelated subquery for the other places that read its
// rows; null when memory runs out (it is then compiled again there).
SharedSubquery* Share(Context& c, const DMQUERY_S* query, const DMSUBQUERY_S& sq) {
    SQLSTATEMENT_S& statement = *c.statement;
    if (statement.shared_subqueries == nullptr) {
        statement.shared_subqueries = DBCCreateListS(c.queue, statement.heap);
    }
    auto* shared =
        static_cast<SharedSubquery*>(DBCAllocS(c.queue, statement.heap, sizeof(SharedSubquery)));
    if (shared == nullptr || statement.shared_subqueries == nullptr) {
        return nullptr;
    }
    *shared = {c.plan, query, sq, c.Cells()};
    DBCAppendListS(c.queue, statement.shared_subqueries, shared);
    return shared;
}

}  // namespace

bool SubqueryValue(Context& c, DMQUERY_S* query, DBCEXECPROC op, DESCRIPTOR* first,
                   DMSUBQUERY_S* out) {
    DMSUBQUERY_S sq;
    const bool compiled = CompileSubquery(c, query, query != nullptr ? query->all : 1, &sq);
    if (out != nullptr) {
        *out = sq;
    }
    if (!compiled) {
        *first = DESCRIPTOR{};
        return false;
    }
    *first = sq.descriptor;
    if (sq.correlated != 0) {
        PushSubquery(c, sq);
        c.Call(op);
        return true;
    }
    DBCLEN flag = c.Cells();
    DBCLEN value = c.Cells();
    DBCLEN done = OnceGuard(c, flag);
    PushSubquery(c, sq);
    c.Call(op);
    c.PopData(value);
    SetOnce(c, flag);
    c.Land(done);
    c.PushData(value);
    return true;
}

bool MaterialisedSubquery(Context& c, DMQUERY_S* query, DMSUBQUERY_S* sq) {
    const SharedSubquery* shared = FindShared(c, query);
    if (shared != nullptr) {
        *sq = shared->compiled;
    } else if (!CompileSubquery(c, query, 1, sq)) {
        return false;
    }
    if (sq->correlated != 0) {
        PushSubquery(c, *sq);
        c.Call(DMExecuteSubQueryS);
        return true;
    }
    if (shared == nullptr) {
        shared = Share(c, query, *sq);
    }
    DBCLEN flag = shared != nullptr ? shared->ready : c.Cells();
    DBCLEN done = OnceGuard(c, flag);
    PushSubquery(c, *sq);
    c.Call(DMExecuteSubQueryS);
    SetOnce(c, flag);
    c.Land(done);
    return true;
}

DBCLEN ExistsPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                       DMQUERYPLAN_S* Plan, DMEXISTS_S* Node) {
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    DBCLEN start = c.Here();
    DESCRIPTOR first;
    SubqueryValue(c, Node != nullptr ? Node->subquery : nullptr, DMExecuteSubQueryExistsS, &first);
    return c.Since(start);
}

DBCLEN QuantifiedPredicate(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                           DMQUERYPLAN_S* Plan, DMQUANTIFIED_S* Node) {
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    if (Node == nullptr) {
        return -1;
    }
    DBCLEN start = c.Here();
    DESCRIPTOR value;
    c.Expr(Node->expression, &value);
    DMSUBQUERY_S sq;
    if (!MaterialisedSubquery(c, Node->subquery, &sq)) {
        return c.Since(start);
    }
    DESCRIPTOR first = sq.descriptor;
    c.TypeBoth(Node->expression, &value, nullptr, &first);
    bool all = Node->all != 0;
    PushSubquery(c, sq);
    switch (Node->operator_) {
        case DM_OP_EQUAL:
            if (all) {
                c.Call(DMExecuteSubQueryEqualS);
            } else {
                c.PushInt(0);
                c.Call(DMExecuteInSubQueryS);
            }
            break;
        case DM_OP_NOT_EQUAL:
            if (all) {
                c.PushInt(1);
                c.Call(DMExecuteInSubQueryS);
            } else {
                c.Call(DMExecuteSubQueryEqualS);
                c.Call(DMExecuteNotS);
            }
            break;
        default:
            // ALL over no rows is TRUE, ANY over no rows FALSE, whatever the
            // operator: the operator compares with every row.
            c.PushInt(Node->operator_);
            c.PushInt(all ? 1 : 0);
            c.Call(DMExecuteSubQueryQuantifiedS);
            break;
    }
    return c.Since(start);
}

// Shared with the predicates: a comparison with a subquery's value, and IN
// over a subquery's rows.
DBCLEN CompareWithSubquery(Context& c, DMCOMPARISON_S* node) {
    DBCLEN start = c.Here();
    DESCRIPTOR left;
    c.Expr(node->left, &left);
    DESCRIPTOR first;
    if (SubqueryValue(c, node->subquery, DMExecuteSubQueryValueS, &first)) {
        c.TypeBoth(node->left, &left, nullptr, &first);
        c.PushInt(node->operator_);
        c.Call(DMExecuteComparisonS);
    }
    return c.Since(start);
}

DBCLEN InSubquery(Context& c, DMIN_S* node) {
    DBCLEN start = c.Here();
    DESCRIPTOR value;
    c.Expr(node->expression, &value);
    DMSUBQUERY_S sq;
    if (MaterialisedSubquery(c, node->subquery, &sq)) {
        DESCRIPTOR first = sq.descriptor;
        c.TypeBoth(node->expression, &value, nullptr, &first);
        PushSubquery(c, sq);
        c.PushInt(node->not_ != 0 ? 1 : 0);
        c.Call(DMExecuteInSubQueryS);
    }
    return c.Since(start);
}

}  // namespace ks::sql::compiler
