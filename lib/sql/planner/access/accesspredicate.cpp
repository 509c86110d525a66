// An access predicate with the blocks it carries: the value it compares
// and the re-check of the predicate it came from.
#include "lib/dbc/messages/dbclist.h"
#include "lib/sql/compiler/compile.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/planner/access/analysis.h"
#include "lib/sqloperators/valueop.h"

namespace ks::sql::planner {

// Builds access predicates and emits the code blocks they refer to. The blocks are appended to the
// statement's code object and known by the offset where they start, with -1 for no block. The
// converting methods all end in KeyValueOfConverted, which turns a value into key bytes. Recheck
// compiles a copy of a predicate while OwnCorrelations lends the plan a copy of its correlation
// list, and One wraps finished predicates as a search list.
OwnCorrelations::OwnCorrelations(const Compile& c, DMQUERYPLAN_S* plan)
    : plan_(plan), saved_(plan->correlationlist) {
    plan_->correlationlist = c.List();
    DBCCopyListS(c.queue, plan_->correlationlist, saved_);
}

// Puts the old list back, so names registered meanwhile vanish from the plan. Nested scopes must
// end in reverse order.
OwnCorrelations::~OwnCorrelations() {
    plan_->correlationlist = saved_;
}

DBCLEN Analysis::Stop() const {
    return SQLGenerateStopS(c.queue, c.code());
}

DBCLEN Analysis::ValueBlock(DMEXPRESSION_S* value) const {
    const DBCLEN start = DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, value);
    Stop();
    return start;
}

DMEXPRESSION_S* Analysis::IntegerLiteral(long long v) const {
    auto* value = c.New<DBCVALUE>();
    auto* literal = c.New<DMEXPRESSION_S>();
    if (value == nullptr || literal == nullptr) {
        return nullptr;
    }
    value->type = DBC_VALUE_INTEGER;
    // The cast narrows without a check: `v` must fit the integer field.
    value->data.i = static_cast<decltype(value->data.i)>(v);
    literal->type = DM_EXPR_LITERAL;
    literal->data.value = value;
    return literal;
}

DBCLEN Analysis::ConvertedValueBlock(DMEXPRESSION_S* value, const Operand& column,
                                     int relation) const {
    const DBCLEN start = DMPrepareConvertedColumnS(c.queue, c.catalog, c.statement, plan, value,
                                                   column.column->sqltype);
    // Leaves before the key conversion and Stop are emitted, since there is no value for them to
    // work on.
    if (start < 0) {
        return -1;
    }
    KeyValueOfConverted(column, relation);
    Stop();
    return start;
}

void Analysis::ConvertToKeyValue(const Operand& column, int relation) const {
    const DBCEXECINTPTR type{.i = column.column->sqltype};
    // The call finds the value, the column's type and the address of a DBCVALUE cell on the stack,
    // pushed in this order.
    SQLGeneratePushS(c.queue, c.code(), &type);
    SQLGeneratePushAddressS(
        c.queue, c.code(),
        DBCExecObjectAddDataS(c.queue, c.code(), sizeof(DBCVALUE), alignof(DBCVALUE)));
    SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteConvertValueS);
    KeyValueOfConverted(column, relation);
}

// The value is tested at run time and the block leaves one of two relations on the stack:
// `relation`, or DM_REL_GENERIC when the value is NULL.
DBCLEN Analysis::RelationUnlessNull(const std::function<void()>& value, int relation) const {
    const DBCLEN start = DBCExecObjectGetCodeSizeS(c.queue, c.code());
    value();
    auto push = [&](int number) {
        const DBCEXECINTPTR cell{.i = number};
        SQLGeneratePushS(c.queue, c.code(), &cell);
    };
    push(0);
    SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteNullPredicateS);
    push(-1);
    // A null test that gave -1 found NULL and jumps. Both jumps are emitted with target 0 and
    // pointed at their place later.
    const DBCLEN null = SQLGenerateJumpEqualS(c.queue, c.code(), 0);
    push(relation);
    // Skips the generic push, so that only one relation is left.
    const DBCLEN end = SQLGenerateJumpS(c.queue, c.code(), 0);
    // Must come before the next push, as Target aims the jump at the current end of the code.
    Target(null);
    push(DM_REL_GENERIC);
    Target(end);
    Stop();
    return start;
}

void Analysis::KeyValueOfConverted(const Operand& column, int relation) const {
    // Equality keeps its own bound, GT and GE make the value a lower bound, and any other relation
    // an upper one: column >= 'b' gives kLower, column < 'b' gives kUpper.
    const ks::sql::KeyBound bound = relation == DM_REL_EQ ? ks::sql::KeyBound::kEqual
                                    : relation == DM_REL_GT || relation == DM_REL_GE
                                        ? ks::sql::KeyBound::kLower
                                        : ks::sql::KeyBound::kUpper;
    const DBCEXECINTPTR length{.i = column.column->length};
    const DBCEXECINTPTR which{.i = static_cast<int>(bound)};
    SQLGeneratePushS(c.queue, c.code(), &length);
    SQLGeneratePushS(c.queue, c.code(), &which);
    // Reserves a cell of its own for this call, apart from the one ConvertToKeyValue reserves.
    SQLGeneratePushAddressS(
        c.queue, c.code(),
        DBCExecObjectAddDataS(c.queue, c.code(), sizeof(DBCVALUE), alignof(DBCVALUE)));
    SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteTextKeyValueS);
}

DBCLEN Analysis::Recheck(const DMPREDICATE_S* predicate) const {
    // A WHERE term of a join that is a conjunct was compiled on its own,
    // with Stop behind it, and reads only the query's own tables: its block
    // is this re-check already, for every table whose key it gives.
    DBCLEN compiled = -1;
    compiler::ForEach<DMCONJUNCT_S>(plan->conjunctlist, [&](const DMCONJUNCT_S* conjunct) {
        const DMBOOLEXPR_S* term = conjunct->term;
        // Matches by address, not by content, and stops looking once a conjunct with a compiled
        // block (code 0 or above) is found.
        if (compiled < 0 && term->type == DM_BOOL_PREDICATE && term->data.predicate == predicate) {
            compiled = conjunct->code;
        }
    });
    if (compiled >= 0) {
        return compiled;
    }
    // Compiling works on a copy, so what it changes in the predicate's own fields does not reach
    // the original. The copy is shallow: the expressions below are shared.
    auto* copy = c.New<DMPREDICATE_S>();
    if (copy == nullptr) {
        return -1;
    }
    *copy = *predicate;
    // Has to live until the predicate is compiled; the plan's list returns when the method ends.
    const OwnCorrelations scope(c, plan);
    const DBCLEN start = DMPreparePredicateS(c.queue, c.catalog, c.statement, plan, copy);
    Stop();
    return start;
}

DMACCESSPREDICATE_S* Analysis::AllocAccessPredicate(
    int type, PDSCOLUMN_S column, int relation,
    const std::vector<DMBASETABLE_S*>& dependencies) const {
    auto* p = c.New<DMACCESSPREDICATE_S>();
    if (p == nullptr) {
        return nullptr;
    }
    p->type = type;
    p->column = column;
    p->relation = relation;
    // Offsets from 0 up can be real block starts, so -1 marks the blocks not yet given.
    p->genericrel = -1;
    p->predicate = -1;
    p->tested = -1;
    p->exactterm = nullptr;
    p->source = nullptr;
    p->textforms = false;
    p->dependencies = c.List();
    for (DMBASETABLE_S* d : dependencies) {
        // Keeps each table once, in order of first appearance: A, B, A becomes A, B.
        if (!compiler::Holds(p->dependencies, d)) {
            c.Append(p->dependencies, d);
        }
    }
    p->current = c.Cell();
    p->data.code = -1;
    return p;
}

// The result is a list of lists: the outer one holds alternatives, here just one, and the inner
// one its predicates in the order given.
KSLIST Analysis::One(std::initializer_list<DMACCESSPREDICATE_S*> predicates) const {
    KSLIST alternative = c.List();
    for (DMACCESSPREDICATE_S* p : predicates) {
        if (p == nullptr) {
            // One missing predicate gives up the whole list, so callers can pass results of
            // AllocAccessPredicate untested.
            return nullptr;
        }
        c.Append(alternative, p);
    }
    KSLIST list = c.List();
    c.Append(list, alternative);
    return list;
}

}  // namespace ks::sql::planner
