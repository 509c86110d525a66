// Native operators of the predicates.
#include <cstdint>
#include <span>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/native.h"
#include "lib/sqloperators/predicate.h"

using namespace ks::sql::machine;

// Evaluates the predicates of SQL conditions on stack operands. Each operator takes its operands
// off in reverse order of pushing, hands them to the matching predicate function in that
// function's own order, and pushes the truth as an integer cell. Comparison has a shorter way that
// works directly on the stack cells. When an operand is missing, the underflow is registered and
// no truth is pushed.
DBCRETURN DMExecuteComparisonS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    // The three operands read where they lie and the truth left in the
    // first one's cell: the same as popping them and pushing it.
    if (RunUnit->stackptr >= 3) {
        // cells[0] is left, cells[1] right and cells[2] the operator code. The pointer must not
        // outlive a growth of the stack; nothing is pushed while it is in use.
        DBCEXECINTPTR* cells = &RunUnit->stack[static_cast<std::size_t>(RunUnit->stackptr - 3)];
        const DBCBOOL truth = ks::sql::ComparisonPredicate(
            hMsgQueue, static_cast<int>(cells[2].i), static_cast<const DBCVALUE*>(cells[0].p),
            static_cast<const DBCVALUE*>(cells[1].p));
        // Three cells become one: with stackptr 5 the operands lie at 2, 3 and 4, the truth goes
        // to 2 and stackptr becomes 3.
        RunUnit->stackptr -= 2;
        cells[0] = IntCell(truth);
        return ks::dbc::MsgCode(hMsgQueue);
    }
    // With fewer than three cells one of these pops fails, which registers the underflow.
    std::intptr_t op = 0;
    const DBCVALUE* right = nullptr;
    const DBCVALUE* left = nullptr;
    if (PopInt(hMsgQueue, RunUnit, &op) && PopValue(hMsgQueue, RunUnit, &right) &&
        PopValue(hMsgQueue, RunUnit, &left)) {
        Push(hMsgQueue, RunUnit,
             IntCell(ks::sql::ComparisonPredicate(hMsgQueue, static_cast<int>(op), left, right)));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteBetweenS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    const DBCVALUE* high = nullptr;
    const DBCVALUE* low = nullptr;
    const DBCVALUE* value = nullptr;
    if (PopValue(hMsgQueue, RunUnit, &high) && PopValue(hMsgQueue, RunUnit, &low) &&
        PopValue(hMsgQueue, RunUnit, &value)) {
        // Popped as high, low, value, but passed as value, low, high.
        Push(hMsgQueue, RunUnit, IntCell(ks::sql::BetweenPredicate(hMsgQueue, value, low, high)));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteLikeS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    std::intptr_t negate = 0;
    std::intptr_t escape = 0;
    const DBCVALUE* pattern = nullptr;
    const DBCVALUE* value = nullptr;
    if (PopInt(hMsgQueue, RunUnit, &negate) && PopInt(hMsgQueue, RunUnit, &escape) &&
        PopValue(hMsgQueue, RunUnit, &pattern) && PopValue(hMsgQueue, RunUnit, &value)) {
        // Any nonzero flag means NOT. The escape character travels as an integer cell and is
        // narrowed here, 0 standing for none.
        Push(hMsgQueue, RunUnit,
             IntCell(ks::sql::LikePredicate(hMsgQueue, negate != 0, static_cast<char>(escape),
                                            pattern, value)));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteNullPredicateS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    std::intptr_t negate = 0;
    const DBCVALUE* value = nullptr;
    if (PopInt(hMsgQueue, RunUnit, &negate) && PopValue(hMsgQueue, RunUnit, &value)) {
        Push(hMsgQueue, RunUnit, IntCell(ks::sql::NullPredicate(negate != 0, value)));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteInValuesS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    std::intptr_t negate = 0;
    std::intptr_t count = 0;
    DBCEXECINTPTR list{};
    const DBCVALUE* value = nullptr;
    if (PopInt(hMsgQueue, RunUnit, &negate) && PopInt(hMsgQueue, RunUnit, &count) &&
        Pop(hMsgQueue, RunUnit, &list) && PopValue(hMsgQueue, RunUnit, &value)) {
        std::span<const DBCVALUE* const> values;
        // The list is an array of value addresses outside the stack, so a single cell covers it
        // whatever its length. The count is tested before the cast, because a negative one would
        // turn into a huge size; such a list is treated as empty.
        if (list.p != nullptr && count > 0) {
            values = {static_cast<const DBCVALUE* const*>(list.p), static_cast<std::size_t>(count)};
        }
        Push(hMsgQueue, RunUnit,
             IntCell(ks::sql::InValuesPredicate(hMsgQueue, negate != 0, value, values)));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}
