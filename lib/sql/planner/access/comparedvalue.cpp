// Code comparing two values at run time: the smaller or larger BETWEEN
// bound, the relation of v BETWEEN column AND b.
#include "lib/sql/compiler/compile.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

// Emits code that evaluates two expressions, compares them and, for a BETWEEN bound, leaves one of
// them on the stack. GenerateCompare stores both values in cells, so GeneratePushComparedValue can
// push the chosen one without evaluating it again. Jumps are emitted with target 0 and filled in
// by Target once the code reaches the place they lead to.
DBCLEN Analysis::GenerateCompare(DMEXPRESSION_S* a, DMEXPRESSION_S* b, DBCLEN cellA,
                                 DBCLEN cellB) const {
    const DBCLEN start = DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, a);
    SQLGeneratePopDataS(c.queue, c.code(), cellA);
    DMPrepareExpressionS(c.queue, c.catalog, c.statement, plan, b);
    SQLGeneratePopDataS(c.queue, c.code(), cellB);
    SQLGeneratePushDataS(c.queue, c.code(), cellA);
    SQLGeneratePushDataS(c.queue, c.code(), cellB);
    SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteCompareS);
    return start;
}

DBCLEN Analysis::GeneratePushComparedValue(DMEXPRESSION_S* a, DMEXPRESSION_S* b, int sign) const {
    const DBCLEN cellA = c.Cell();
    const DBCLEN cellB = c.Cell();
    const DBCLEN start = GenerateCompare(a, b, cellA, cellB);
    const DBCEXECINTPTR value{.i = sign};
    SQLGeneratePushS(c.queue, c.code(), &value);
    // With a = 3, b = 9 and sign -1 the comparison gives -1 and jumps to push 3; with sign 1 it
    // falls through to push 9. Equal values fall through to b.
    const DBCLEN toA = SQLGenerateJumpEqualS(c.queue, c.code(), 0);
    SQLGeneratePushDataS(c.queue, c.code(), cellB);
    const DBCLEN toEnd = SQLGenerateJumpS(c.queue, c.code(), 0);
    Target(toA);
    SQLGeneratePushDataS(c.queue, c.code(), cellA);
    Target(toEnd);
    return start;
}

void Analysis::Target(DBCLEN jump) const {
    const DBCEXECINTPTR here{.i = DBCExecObjectGetCodeSizeS(c.queue, c.code())};
    // A negative address means no jump was emitted, so there is nothing to fill in.
    if (jump >= 0) {
        DBCExecObjectInsertCodeS(c.queue, c.code(), jump + 1, &here);
    }
}

}  // namespace ks::sql::planner
