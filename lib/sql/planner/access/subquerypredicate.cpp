// Predicates over a subquery: its value, its rows, or the least or greatest
// of them as the key's value.
#include "lib/sql/compiler/codegen/subquery.h"
#include "lib/sql/compiler/descriptor.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/subquery.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

namespace {

// Whether a condition holds a subquery of its own. Chains of AND and OR may
// be long: walked with a stack of their terms.
bool HoldsSubquery(const DMBOOLEXPR_S* condition) {
    std::vector<const DMBOOLEXPR_S*> terms{condition};
    while (!terms.empty()) {
        const DMBOOLEXPR_S* node = terms.back();
        terms.pop_back();
        if (node == nullptr) {
            continue;
        }
        switch (node->type) {
            case DM_BOOL_NOT:
                terms.push_back(node->data.not_.operand);
                break;
            case DM_BOOL_OR:
                terms.push_back(node->data.or_.left);
                terms.push_back(node->data.or_.right);
                break;
            case DM_BOOL_AND:
                terms.push_back(node->data.and_.left);
                terms.push_back(node->data.and_.right);
                break;
            case DM_BOOL_PREDICATE: {
                const DMPREDICATE_S* p = node->data.predicate;
                if (p != nullptr &&
                    ((p->type == DM_PRED_COMPARISON && p->data.comparison.subquery != nullptr) ||
                     (p->type == DM_PRED_IN && p->data.in.subquery != nullptr) ||
                     p->type == DM_PRED_QUANTIFIED || p->type == DM_PRED_EXISTS)) {
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    return false;
}

bool NumberDescriptor(int type) {
    switch (type) {
        case DM_DESC_DECIMAL:
        case DM_DESC_DOUBLE:
        case DM_DESC_FLOAT:
        case DM_DESC_INTEGER:
        case DM_DESC_NUMERIC:
        case DM_DESC_REAL:
        case DM_DESC_SMALLINT:
        case DM_DESC_TINYINT:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool Analysis::SubqueryDependencies(const DMSUBQUERY_S& sq,
                                    std::vector<DMBASETABLE_S*>* into) const {
    if (sq.plan == nullptr) {
        return false;
    }
    bool usable = true;
    compiler::ForEach<DMBASETABLE_S>(sq.plan->outerreferences, [&](DMBASETABLE_S* t) {
        if (t == table) {
            usable = false;
        } else if (compiler::Holds(plan->tablelist, t)) {
            into->push_back(t);
        }
    });
    return usable;
}

// The block that leaves the subquery's value (kScalar, kLeast,
// kGreatest) or its plan with its rows ready (kRows): once per
// execution unless the subquery refers to rows of enclosing queries or
// of other tables of this one, then at every evaluation. -1 when the
// subquery cannot give the key its value.
DBCLEN Analysis::SubqueryBlock(DMQUERY_S* query, SubqueryUse use,
                               std::vector<DMBASETABLE_S*>* dependencies, const Operand* converted,
                               int relation, bool stop, DMSUBQUERY_S* compiled_as) const {
    compiler::Context ctx(c.queue, c.catalog, c.statement, plan);
    const OwnCorrelations scope(c, plan);
    const DBCLEN start = ctx.Here();
    DMSUBQUERY_S sq{};
    bool compiled = false;
    if (use == kScalar) {
        DESCRIPTOR first{};
        compiled = compiler::SubqueryValue(ctx, query, DMExecuteSubQueryValueS, &first, &sq);
        if (compiled && converted != nullptr) {
            compiled = compiler::IsCharacterOrBinary(first.type);
            ConvertToKeyValue(*converted, relation);
        }
    } else if (use == kRows) {
        compiled = compiler::MaterialisedSubquery(ctx, query, &sq);
        if (compiled) {
            ctx.PushPointer(sq.operand);
        }
    } else {
        // The least or greatest value: repeats change neither.
        compiled = compiler::CompileSubquery(ctx, query, 1, &sq);
        if (compiled) {
            const DBCLEN slot = ctx.Slot();
            const DBCLEN flag = ctx.Cells();
            DBCLEN done = -1;
            if (sq.correlated == 0) {
                ctx.PushData(flag);
                done = ctx.JumpNotZero();
            }
            compiler::PushSubquery(ctx, sq);
            ctx.PushAddress(slot);
            ctx.Call(use == kLeast ? DMExecuteSubQueryValueMinS : DMExecuteSubQueryValueMaxS);
            if (sq.correlated == 0) {
                ctx.PushInt(1);
                ctx.PopData(flag);
                ctx.Land(done);
            }
            ctx.PushAddress(slot);
        }
    }
    if (stop) {
        ctx.Stop();
    }
    if (!compiled || !SubqueryDependencies(sq, dependencies)) {
        return -1;
    }
    if (compiled_as != nullptr) {
        *compiled_as = sq;
    }
    return start;
}

int Analysis::WithSubquery(const DMPREDICATE_S* node, const DMEXPRESSION_S* testednode, int op,
                           DMQUERY_S* query, SubqueryUse use, KSLIST* list) const {
    const Operand tested = Expression(testednode);
    // The key's block and the re-check compile the subquery twice more
    // beside the condition itself: a subquery holding subqueries of its own
    // gives no key, so that nested ones are not compiled (and their tables
    // opened) a power of three times. A derived column (CONVERT) takes the
    // value of a scalar subquery converted; over a field that may be NULL
    // its relation waits for the value (RelationUnlessNull), a third
    // compilation.
    const bool derived = tested.kind == kDerived && use == kScalar;
    if ((tested.kind != kColumn && !derived) || (tested.nullable_source && !derived) ||
        query == nullptr || HoldsSubquery(query->where) || HoldsSubquery(query->having)) {
        return kUnrestricted;
    }
    std::vector<DMBASETABLE_S*> dependencies;
    DMSUBQUERY_S sq{};
    const DBCLEN data =
        SubqueryBlock(query, use, &dependencies, derived ? &tested : nullptr, op, true, &sq);
    if (data < 0) {
        return kUnrestricted;
    }
    const bool generic = derived && tested.nullable_source;
    int relation = use == kRows ? DM_REL_EQ : op;
    DBCLEN genericrel = -1;
    if (generic) {
        std::vector<DMBASETABLE_S*> same;
        bool usable = true;
        genericrel = RelationUnlessNull(
            [&] { usable = SubqueryBlock(query, kScalar, &same, nullptr, 0, false) >= 0; },
            relation);
        if (!usable) {
            return kUnrestricted;
        }
        relation = DM_REL_GENERIC;
    }
    DMACCESSPREDICATE_S* p =
        AllocAccessPredicate(use == kRows ? DM_PREDICATE_SUBQUERY : DM_PREDICATE_VALUE,
                             tested.column, relation, dependencies);
    if (p == nullptr) {
        return kUnrestricted;
    }
    p->genericrel = genericrel;
    p->predicate = Recheck(node);
    p->data.code = data;
    p->textforms = relation == DM_REL_EQ && tested.kind == kColumn && HeldAsText(*tested.column);
    // The rows of an uncorrelated subquery are read once per execution for
    // the key and the condition alike; numbers compare as the key compares.
    if (use == kRows && relation == DM_REL_EQ && sq.correlated == 0 &&
        NumberDescriptor(sq.descriptor.type) && ExactTerm(node, tested)) {
        p->exactterm = node;
    }
    *list = One({p});
    return *list != nullptr ? kSearchList : kUnrestricted;
}

int Analysis::Quantified(const DMPREDICATE_S* node, KSLIST* list) const {
    const DMQUANTIFIED_S& q = node->data.quantified;
    if (q.all != 0 || q.operator_ == DM_OP_NOT_EQUAL) {
        return kUnrestricted;
    }
    SubqueryUse use = kRows;
    if (q.operator_ == DM_OP_LESS || q.operator_ == DM_OP_LESS_EQUAL) {
        use = kGreatest;
    } else if (q.operator_ == DM_OP_GREATER || q.operator_ == DM_OP_GREATER_EQUAL) {
        use = kLeast;
    }
    return WithSubquery(node, q.expression, q.operator_, q.subquery, use, list);
}

}  // namespace ks::sql::planner
