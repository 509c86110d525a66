// Native operators of arithmetic.
#include "lib/dbc/msgqueue.h"
#include "lib/dbc/value.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/operators/valueop.h"

namespace {

using namespace ks::sql::machine;

using Arithmetic = void (*)(DBCHANDLE, const DBCVALUE*, const DBCVALUE*, DBCVALUE*);

DBCRETURN Binary(DBCHANDLE q, PRUNUNIT unit, Arithmetic op) {
    DBCVALUE* result = nullptr;
    const DBCVALUE* right = nullptr;
    const DBCVALUE* left = nullptr;
    if (PopResult(q, unit, &result) && PopValue(q, unit, &right) && PopValue(q, unit, &left)) {
        if (result != nullptr && left != nullptr && right != nullptr) {
            op(q, left, right, result);
        }
        Push(q, unit, PointerCell(result));
    }
    return ks::dbc::MsgCode(q);
}

}  // namespace

DBCRETURN DMExecuteAddS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, DBCAddS);
}

DBCRETURN DMExecuteSubtractS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, DBCSubtractS);
}

DBCRETURN DMExecuteMultiplyS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, DBCMultiplyS);
}

DBCRETURN DMExecuteDivideS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, DBCDivideS);
}

DBCRETURN DMExecuteCompareS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    const DBCVALUE* right = nullptr;
    const DBCVALUE* left = nullptr;
    if (PopValue(hMsgQueue, RunUnit, &right) && PopValue(hMsgQueue, RunUnit, &left)) {
        Push(hMsgQueue, RunUnit, IntCell(DBCCompareS(hMsgQueue, left, right)));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteNegSignS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    DBCVALUE* result = nullptr;
    const DBCVALUE* operand = nullptr;
    if (PopResult(hMsgQueue, RunUnit, &result) && PopValue(hMsgQueue, RunUnit, &operand)) {
        ks::sql::NegSign(operand, result);
        Push(hMsgQueue, RunUnit, PointerCell(result));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}
