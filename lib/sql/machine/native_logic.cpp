// Native operators of the three-valued logic.
#include "lib/dbc/msgqueue.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/operators/truth.h"

namespace {

using namespace ks::sql::machine;

DBCBOOL AsTruth(std::intptr_t cell) {
    return static_cast<DBCBOOL>(cell);
}

DBCRETURN Unary(DBCHANDLE q, PRUNUNIT unit, DBCBOOL (*op)(DBCBOOL)) {
    std::intptr_t a = 0;
    if (PopInt(q, unit, &a)) {
        Push(q, unit, IntCell(op(AsTruth(a))));
    }
    return DBCGetMsgCodeS(q);
}

DBCRETURN Binary(DBCHANDLE q, PRUNUNIT unit, DBCBOOL (*op)(DBCBOOL, DBCBOOL)) {
    std::intptr_t right = 0;
    std::intptr_t left = 0;
    if (PopInt(q, unit, &right) && PopInt(q, unit, &left)) {
        Push(q, unit, IntCell(op(AsTruth(left), AsTruth(right))));
    }
    return DBCGetMsgCodeS(q);
}

DBCBOOL IsTrue(DBCBOOL a) {
    return ks::sql::Accepts(a) ? DBC_BOOL_TRUE : DBC_BOOL_FALSE;
}

}  // namespace

DBCRETURN DMExecuteNotS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Unary(hMsgQueue, RunUnit, ks::sql::TruthNot);
}

DBCRETURN DMExecuteIsTrueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Unary(hMsgQueue, RunUnit, IsTrue);
}

DBCRETURN DMExecuteOrS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, ks::sql::TruthOr);
}

DBCRETURN DMExecuteAndS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, ks::sql::TruthAnd);
}
