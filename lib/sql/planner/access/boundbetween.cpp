// v BETWEEN column AND b, v BETWEEN b AND column: the column bounded by v
// on the side b does not take.
#include "lib/sql/compiler/compile.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

// BETWEEN takes the range between its bounds in either order, so the
// column holds v's side of b: column <= v when v is below b, column >= v
// when above; when v equals b (or cannot be compared) every row may
// hold, and the relation computed is 0: no restriction. The re-check
// decides.
int Analysis::BoundBetween(const DMPREDICATE_S* node, const Operand& tested, const Operand& column,
                           DMEXPRESSION_S* othernode, const Operand& other, KSLIST* list) const {
    std::vector<DMBASETABLE_S*> dependencies = tested.dependencies;
    Join(dependencies, other.dependencies);
    DMACCESSPREDICATE_S* p =
        AllocAccessPredicate(DM_PREDICATE_VALUE, column.column, DM_REL_GENERIC, dependencies);
    if (p == nullptr) {
        return kUnrestricted;
    }
    DMEXPRESSION_S* value = node->data.between.expression1;
    p->predicate = Recheck(node);
    const DBCLEN cellV = c.Cell();
    const DBCLEN cellB = c.Cell();
    const DBCLEN cellR = c.Cell();
    p->genericrel = GenerateCompare(value, othernode, cellV, cellB);
    SQLGeneratePopDataS(c.queue, c.code(), cellR);
    auto push = [&](int number) {
        const DBCEXECINTPTR cell{.i = number};
        SQLGeneratePushS(c.queue, c.code(), &cell);
    };
    SQLGeneratePushDataS(c.queue, c.code(), cellR);
    push(-1);
    const DBCLEN below = SQLGenerateJumpEqualS(c.queue, c.code(), 0);
    SQLGeneratePushDataS(c.queue, c.code(), cellR);
    push(1);
    const DBCLEN above = SQLGenerateJumpEqualS(c.queue, c.code(), 0);
    push(DM_REL_GENERIC);
    const DBCLEN toEnd = SQLGenerateJumpS(c.queue, c.code(), 0);
    Target(below);
    push(DM_REL_LE);
    const DBCLEN toEnd2 = SQLGenerateJumpS(c.queue, c.code(), 0);
    Target(above);
    push(DM_REL_GE);
    Target(toEnd);
    Target(toEnd2);
    Stop();
    p->data.code = ValueBlock(value);
    *list = One({p});
    return *list != nullptr ? kSearchList : kUnrestricted;
}

}  // namespace ks::sql::planner
