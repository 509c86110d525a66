// Native operators of the three-valued logic.
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/native.h"
#include "lib/sqloperators/truth.h"

namespace {

using namespace ks::sql::machine;

// Carries NOT, OR, AND and the truth test from the stack to the truth functions and back. Two
// templates, for one and two operands, do the popping and pushing, and each operator merely picks
// the function. Truth values lie in the cells as plain integers, which this cast turns back into
// the truth type.
DBCBOOL AsTruth(std::intptr_t cell) {
    return static_cast<DBCBOOL>(cell);
}

// The logic operators are templates on their operation, so that it is inlined.
template <DBCBOOL (*op)(DBCBOOL)>
DBCRETURN Unary(DBCHANDLE q, PRUNUNIT unit) {
    std::intptr_t a = 0;
    if (PopInt(q, unit, &a)) {
        Push(q, unit, IntCell(op(AsTruth(a))));
    }
    return ks::dbc::MsgCode(q);
}

template <DBCBOOL (*op)(DBCBOOL, DBCBOOL)>
DBCRETURN Binary(DBCHANDLE q, PRUNUNIT unit) {
    std::intptr_t right = 0;
    std::intptr_t left = 0;
    // The right operand was pushed last and comes off first. If either pop fails, nothing is
    // pushed.
    if (PopInt(q, unit, &right) && PopInt(q, unit, &left)) {
        Push(q, unit, IntCell(op(AsTruth(left), AsTruth(right))));
    }
    return ks::dbc::MsgCode(q);
}

// Folds UNKNOWN (100) into FALSE (0), so a jump has two cases to tell apart.
DBCBOOL IsTrue(DBCBOOL a) {
    return ks::sql::Accepts(a) ? DBC_BOOL_TRUE : DBC_BOOL_FALSE;
}

}  // namespace

DBCRETURN DMExecuteNotS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Unary<ks::sql::TruthNot>(hMsgQueue, RunUnit);
}

DBCRETURN DMExecuteIsTrueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Unary<IsTrue>(hMsgQueue, RunUnit);
}

DBCRETURN DMExecuteOrS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary<ks::sql::TruthOr>(hMsgQueue, RunUnit);
}

DBCRETURN DMExecuteAndS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary<ks::sql::TruthAnd>(hMsgQueue, RunUnit);
}
