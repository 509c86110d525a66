// The code emitters.
#include "lib/sql/machine/emitters.h"

#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/native.h"

namespace {

using ks::sql::machine::IntCell;

// Appends the opcode and its operand; the opcode's position.
DBCLEN Emit(DBCHANDLE q, PEXECOBJECT exec, DBCOpcode opcode, const DBCEXECINTPTR* operand) {
    DBCEXECINTPTR op = IntCell(opcode);
    // The append returns the index of the new cell, so with 10 cells in the code the opcode gets
    // 10 and its operand 11.
    DBCLEN position = DBCExecObjectAddCodeS(q, exec, &op);
    // Stop passes no operand and ends here; so does a failed opcode, whose operand would otherwise
    // land in the code as if it were an instruction.
    if (position < 0 || operand == nullptr) {
        return position;
    }
    return DBCExecObjectAddCodeS(q, exec, operand) < 0 ? -1 : position;
}

DBCLEN EmitInt(DBCHANDLE q, PEXECOBJECT exec, DBCOpcode opcode, std::intptr_t operand) {
    DBCEXECINTPTR cell = IntCell(operand);
    return Emit(q, exec, opcode, &cell);
}

}  // namespace

DBCLEN SQLGenerateStopS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject) {
    return Emit(hMsgQueue, ExecObject, kOpStop, nullptr);
}

DBCLEN SQLGeneratePushS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, const DBCEXECINTPTR* Cell) {
    // Emit takes a null operand to mean none, so a null Cell becomes a zero cell; without it the
    // execute loop would read the next opcode as the pushed value.
    DBCEXECINTPTR cell = Cell != nullptr ? *Cell : IntCell(0);
    return Emit(hMsgQueue, ExecObject, kOpPush, &cell);
}

DBCLEN SQLGeneratePushAddressS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Offset) {
    return EmitInt(hMsgQueue, ExecObject, kOpPushAddress, Offset);
}

DBCLEN SQLGeneratePushDataS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Offset) {
    return EmitInt(hMsgQueue, ExecObject, kOpPushData, Offset);
}

DBCLEN SQLGeneratePopDataS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Offset) {
    return EmitInt(hMsgQueue, ExecObject, kOpPopData, Offset);
}

DBCLEN SQLGenerateCallExternalS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCEXECPROC Operator) {
    DBCEXECINTPTR cell{};
    cell.proc = Operator;
    return Emit(hMsgQueue, ExecObject, kOpCallExternal, &cell);
}

DBCLEN SQLGenerateJumpS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position) {
    return EmitInt(hMsgQueue, ExecObject, kOpJump, Position);
}

DBCLEN SQLGenerateJumpZeroS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position) {
    return EmitInt(hMsgQueue, ExecObject, kOpJumpZero, Position);
}

DBCLEN SQLGenerateJumpNotZeroS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position) {
    return EmitInt(hMsgQueue, ExecObject, kOpJumpNotZero, Position);
}

// Both cells are popped whether or not the jump is taken, so a value to be tested again must be
// pushed again.
DBCLEN SQLGenerateJumpEqualS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position) {
    return EmitInt(hMsgQueue, ExecObject, kOpJumpEqual, Position);
}

DBCLEN SQLGenerateJumpNotTrueS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position) {
    if (SQLGenerateCallExternalS(hMsgQueue, ExecObject, DMExecuteIsTrueS) < 0) {
        return -1;
    }
    // With 20 cells in the code, the call takes 20 and 21 and JumpZero 22 and 23; returning 22
    // lets the caller fill in the target at 23.
    return SQLGenerateJumpZeroS(hMsgQueue, ExecObject, Position);
}
