// The execute loop: calling a block of code and running it to its Stop.
#include <cstring>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/machine/machine_stack.h"

namespace {

using ks::sql::machine::Pop;
using ks::sql::machine::Push;

void RegisterMachineError(DBCHANDLE hMsgQueue, const KSTCHAR_T* text,
                          const KSTCHAR_T* detail = nullptr) {
    DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR, text, detail);
}

DBCEXECINTPTR DataCell(const RUNUNIT& unit, std::intptr_t offset) {
    DBCEXECINTPTR cell{};
    std::memcpy(&cell, unit.data + offset, sizeof cell);
    return cell;
}

bool InData(const RUNUNIT& unit, std::intptr_t offset, std::intptr_t size) {
    return offset >= 0 && size >= 0 && offset <= unit.datasize && size <= unit.datasize - offset;
}

// Pushes `size` bytes of the data area as whole cells.
bool PushMemory(DBCHANDLE q, RUNUNIT& unit, std::intptr_t offset, std::intptr_t size) {
    if (size <= 0) {
        return true;
    }
    auto cells = static_cast<DBCLEN>((size + sizeof(DBCEXECINTPTR) - 1) / sizeof(DBCEXECINTPTR));
    if (unit.stacksize - unit.stackptr < cells && !ks::sql::machine::GrowStack(q, &unit, cells)) {
        return false;
    }
    std::memcpy(&unit.stack[static_cast<std::size_t>(unit.stackptr)], unit.data + offset,
                static_cast<std::size_t>(size));
    unit.stackptr += cells;
    return true;
}

DBCRETURN Run(DBCHANDLE q, RUNUNIT& unit, DBCLEN position);

// The code position `target` as an instruction pointer, or null when it lies
// outside the code.
const DBCEXECINTPTR* JumpTarget(const RUNUNIT& unit, std::intptr_t target) {
    if (target < 0 || target >= unit.codesize) {
        return nullptr;
    }
    return unit.code.data() + target;
}

// Runs from the instruction pointer to a Stop cell (the padding behind the
// code holds some) or an error; the queue's code. The instruction pointer
// stays in a local, so that it lives in a register.
DBCRETURN Loop(DBCHANDLE q, RUNUNIT& unit) {
    const DBCEXECINTPTR* ip = unit.instrptr;
    DBCEXECINTPTR a;
    DBCEXECINTPTR b;
    for (;;) {
        const std::intptr_t op = ip->i;
        if (op == kOpStop) {
            return ks::dbc::MsgCode(q);
        }
        // Only the code holds other cells than Stop, so the operands of an
        // instruction lie inside the code or its padding.
        const DBCEXECINTPTR operand = ip[1];
        const DBCEXECINTPTR* next = ip + 2;
        bool ok = true;
        switch (op) {
            case kOpCallExternal: {
                unit.instrptr = next;
                if (operand.proc(q, &unit) < 0) {
                    return ks::dbc::MsgCode(q);
                }
                break;
            }
            case kOpPush:
                ok = Push(q, &unit, operand);
                break;
            case kOpPushAddress:
                ok = InData(unit, operand.i, 0) &&
                     Push(q, &unit, ks::sql::machine::PointerCell(unit.data + operand.i));
                break;
            case kOpPushData:
                ok = InData(unit, operand.i, sizeof(DBCEXECINTPTR)) &&
                     Push(q, &unit, DataCell(unit, operand.i));
                break;
            case kOpPushMemory:
                ok = InData(unit, operand.i, ip[2].i) && PushMemory(q, unit, operand.i, ip[2].i);
                next = ip + 3;
                break;
            case kOpPop: {
                // The operand cell must be code, not the padding behind it.
                auto cell = static_cast<std::size_t>(ip + 1 - unit.code.data());
                ok = cell < static_cast<std::size_t>(unit.codesize) && Pop(q, &unit, &a);
                if (ok) {
                    unit.code[cell] = a;
                }
                break;
            }
            case kOpPopData:
                ok = InData(unit, operand.i, sizeof(DBCEXECINTPTR)) && Pop(q, &unit, &a);
                if (ok) {
                    std::memcpy(unit.data + operand.i, &a, sizeof a);
                }
                break;
            case kOpCall:
                unit.instrptr = next;
                if (Run(q, unit, static_cast<DBCLEN>(operand.i)) < 0) {
                    return ks::dbc::MsgCode(q);
                }
                break;
            case kOpJump:
                next = JumpTarget(unit, operand.i);
                ok = next != nullptr;
                break;
            case kOpJumpZero:
            case kOpJumpNotZero:
                ok = Pop(q, &unit, &a);
                if (ok && ((a.i == 0) == (op == kOpJumpZero))) {
                    next = JumpTarget(unit, operand.i);
                    ok = next != nullptr;
                }
                break;
            case kOpJumpEqual:
            case kOpJumpNotEqual:
                ok = Pop(q, &unit, &a) && Pop(q, &unit, &b);
                if (ok && ((a.i == b.i) == (op == kOpJumpEqual))) {
                    next = JumpTarget(unit, operand.i);
                    ok = next != nullptr;
                }
                break;
            default: {
                std::string number = std::to_string(op);
                RegisterMachineError(q, DBCMSG_ILLEGAL_INSTRUCTION_CODE_S, number.c_str());
                return ks::dbc::MsgCode(q);
            }
        }
        if (!ok) {
            // A jump target or a data reference outside its area (or a stack
            // that could not grow, which reported itself).
            if (ks::dbc::MsgCode(q) >= 0) {
                RegisterMachineError(q, DBCMSG_ILLEGAL_INSTRUCTION_POINTER_S);
            }
            return ks::dbc::MsgCode(q);
        }
        ip = next;
    }
}

DBCRETURN Run(DBCHANDLE q, RUNUNIT& unit, DBCLEN position) {
    for (const REFERENCE_DATA* ref : unit.unresolvedlist) {
        RegisterMachineError(q, DBCMSG_UNRESOLVED_REFERENCE_S, ref->name.c_str());
    }
    if (ks::dbc::MsgCode(q) < 0) {
        return ks::dbc::MsgCode(q);
    }
    if (position < 0 || position >= unit.codesize) {
        RegisterMachineError(q, DBCMSG_ILLEGAL_INSTRUCTION_POINTER_S);
        return ks::dbc::MsgCode(q);
    }
    const DBCEXECINTPTR* saved = unit.instrptr;
    unit.instrptr = unit.code.data() + position;
    DBCRETURN rc = Loop(q, unit);
    unit.instrptr = saved;
    return rc;
}

}  // namespace

DBCRETURN DBCExecCallS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DBCLEN Position) {
    if (RunUnit == nullptr) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    return ks::GuardEntry(
        DBCRETURN{DBC_ERROR}, [&] { return Run(hMsgQueue, *RunUnit, Position); },
        ks::dbc::ReportTo(hMsgQueue));
}
