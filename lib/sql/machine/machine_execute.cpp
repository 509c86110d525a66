// The execute loop: calling a block of code and running it to its Stop.
#include <cstring>
#include <string>

#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/messages.h"
#include "lib/dbc/msgqueue.h"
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
    if (unit.stacksize() - unit.stackptr < cells && !ks::sql::machine::GrowStack(q, &unit, cells)) {
        return false;
    }
    std::memcpy(&unit.stack[static_cast<std::size_t>(unit.stackptr)], unit.data + offset,
                static_cast<std::size_t>(size));
    unit.stackptr += cells;
    return true;
}

DBCRETURN Run(DBCHANDLE q, RUNUNIT& unit, DBCLEN position);

// Runs from the instruction pointer until Stop or an error; the loop's code.
DBCRETURN Loop(DBCHANDLE q, RUNUNIT& unit) {
    const DBCEXECINTPTR* code = unit.code.data();
    const DBCEXECINTPTR* end = code + unit.code.size();
    const DBCEXECINTPTR* ip = unit.instrptr;
    DBCRETURN rc = DBCGetMsgCodeS(q);
    DBCEXECINTPTR a{};
    DBCEXECINTPTR b{};
    // An instruction reads its operands only inside the code.
    auto operands = [&](std::ptrdiff_t n) { return end - ip > n; };
    auto jump = [&](std::intptr_t target) {
        if (target < 0 || target >= end - code) {
            RegisterMachineError(q, DBCMSG_ILLEGAL_INSTRUCTION_POINTER_S);
            return false;
        }
        ip = code + target;
        return true;
    };
    while (rc >= 0 && ip < end && ip->i != kOpStop) {
        bool ok = true;
        std::intptr_t op = ip->i;
        switch (op) {
            case kOpPush:
                ok = operands(1) && Push(q, &unit, ip[1]);
                ip += 2;
                break;
            case kOpPushAddress:
                ok = operands(1) && InData(unit, ip[1].i, 0) &&
                     Push(q, &unit, ks::sql::machine::PointerCell(unit.data + ip[1].i));
                ip += 2;
                break;
            case kOpPushData:
                ok = operands(1) && InData(unit, ip[1].i, sizeof(DBCEXECINTPTR)) &&
                     Push(q, &unit, DataCell(unit, ip[1].i));
                ip += 2;
                break;
            case kOpPushMemory:
                ok = operands(2) && InData(unit, ip[1].i, ip[2].i) &&
                     PushMemory(q, unit, ip[1].i, ip[2].i);
                ip += 3;
                break;
            case kOpPop:
                ok = operands(1) && Pop(q, &unit, &a);
                if (ok) {
                    unit.code[static_cast<std::size_t>(ip + 1 - code)] = a;
                }
                ip += 2;
                break;
            case kOpPopData:
                ok = operands(1) && InData(unit, ip[1].i, sizeof(DBCEXECINTPTR)) &&
                     Pop(q, &unit, &a);
                if (ok) {
                    std::memcpy(unit.data + ip[1].i, &a, sizeof a);
                }
                ip += 2;
                break;
            case kOpCall:
                ok = operands(1);
                if (ok) {
                    std::intptr_t target = ip[1].i;
                    ip += 2;
                    unit.instrptr = ip;
                    Run(q, unit, static_cast<DBCLEN>(target));
                }
                break;
            case kOpCallExternal:
                ok = operands(1);
                if (ok) {
                    DBCEXECPROC proc = ip[1].proc;
                    ip += 2;
                    unit.instrptr = ip;
                    rc = proc(q, &unit);
                    continue;
                }
                break;
            case kOpJump:
                ok = operands(1) && jump(ip[1].i);
                break;
            case kOpJumpZero:
            case kOpJumpNotZero:
                ok = operands(1) && Pop(q, &unit, &a);
                if (ok && ((a.i == 0) == (op == kOpJumpZero))) {
                    ok = jump(ip[1].i);
                } else {
                    ip += 2;
                }
                break;
            case kOpJumpEqual:
            case kOpJumpNotEqual:
                ok = operands(1) && Pop(q, &unit, &a) && Pop(q, &unit, &b);
                if (ok && ((a.i == b.i) == (op == kOpJumpEqual))) {
                    ok = jump(ip[1].i);
                } else {
                    ip += 2;
                }
                break;
            default: {
                std::string number = std::to_string(op);
                RegisterMachineError(q, DBCMSG_ILLEGAL_INSTRUCTION_CODE_S, number.c_str());
                ok = false;
                break;
            }
        }
        if (!ok) {
            // An operand missing at the end of the code, or a reference into
            // the data area beyond it, is an instruction pointer fault.
            if (DBCGetMsgCodeS(q) >= 0) {
                RegisterMachineError(q, DBCMSG_ILLEGAL_INSTRUCTION_POINTER_S);
            }
            return DBCGetMsgCodeS(q);
        }
    }
    return DBCGetMsgCodeS(q);
}

DBCRETURN Run(DBCHANDLE q, RUNUNIT& unit, DBCLEN position) {
    for (const REFERENCE_DATA* ref : unit.unresolvedlist) {
        RegisterMachineError(q, DBCMSG_UNRESOLVED_REFERENCE_S, ref->name.c_str());
    }
    if (DBCGetMsgCodeS(q) < 0) {
        return DBCGetMsgCodeS(q);
    }
    if (position < 0 || position >= unit.codesize()) {
        RegisterMachineError(q, DBCMSG_ILLEGAL_INSTRUCTION_POINTER_S);
        return DBCGetMsgCodeS(q);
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
        return DBCGetMsgCodeS(hMsgQueue);
    }
    return ks::GuardEntry(
        DBCRETURN{DBC_ERROR}, [&] { return Run(hMsgQueue, *RunUnit, Position); },
        ks::dbc::ReportTo(hMsgQueue));
}
