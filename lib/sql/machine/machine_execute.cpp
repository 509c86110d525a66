// The execute loop: calling a block of code and running it to its Stop.
#include <cstring>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/native.h"
#include "lib/sqloperators/predicate.h"
#include "lib/sqloperators/truth.h"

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

// The code position `target` as an instruction pointer, or null when it lies
// outside the code.
const DBCEXECINTPTR* JumpTarget(const RUNUNIT& unit, std::intptr_t target) {
    if (target < 0 || target >= unit.codesize) {
        return nullptr;
    }
    return unit.code.data() + target;
}

// Whether the instruction at `ip` (a Push or PushData) begins a comparison
// of two values: Push or PushData twice, Push of the operator, CallExternal
// DMExecuteComparisonS. A cell is read only once the one before it was found
// to be an instruction of the code, never the padding's Stop, so that the
// reads stay inside the code and its padding.
bool BeginsComparison(const DBCEXECINTPTR* ip) {
    return (ip[2].i == kOpPush || ip[2].i == kOpPushData) && ip[4].i == kOpPush &&
           ip[6].i == kOpCallExternal && ip[7].proc == &DMExecuteComparisonS;
}

// Whether the block at `ip` is a comparison and its Stop alone, as each
// term of a WHERE is: the Stop cell lies inside the code or its padding,
// the comparison's last cell being code.
bool IsComparisonBlock(const DBCEXECINTPTR* ip) {
    return (ip->i == kOpPush || ip->i == kOpPushData) && BeginsComparison(ip) && ip[8].i == kOpStop;
}

// The cell a Push or PushData instruction would push; false for data outside
// the area.
bool PushedCell(const RUNUNIT& unit, const DBCEXECINTPTR* ip, DBCEXECINTPTR& cell) {
    if (ip->i == kOpPush) {
        cell = ip[1];
        return true;
    }
    if (!InData(unit, ip[1].i, sizeof(DBCEXECINTPTR))) {
        return false;
    }
    cell = DataCell(unit, ip[1].i);
    return true;
}

// Runs the comparison that BeginsComparison found at `ip` as its four
// instructions would, without their trips through the stack: its truth is
// pushed. False on a fault, reported as the instructions would.
bool RunComparison(DBCHANDLE q, RUNUNIT& unit, const DBCEXECINTPTR* ip) {
    DBCEXECINTPTR left;
    DBCEXECINTPTR right;
    if (!PushedCell(unit, ip, left) || !PushedCell(unit, ip + 2, right)) {
        return false;
    }
    unit.instrptr = ip + 8;
    const DBCBOOL truth = ks::sql::ComparisonPredicate(q, static_cast<int>(ip[5].i),
                                                       static_cast<const DBCVALUE*>(left.p),
                                                       static_cast<const DBCVALUE*>(right.p));
    return Push(q, &unit, ks::sql::machine::IntCell(truth));
}

// AND and OR of the two truths on top of the stack, in place, as their
// operators would leave them; false, and nothing done, for another operator
// or a stack too short, which the operator itself reports.
bool RunLogic(RUNUNIT& unit, DBCEXECPROC proc) {
    const bool is_and = proc == &DMExecuteAndS;
    if ((!is_and && proc != &DMExecuteOrS) || unit.stackptr < 2) {
        return false;
    }
    DBCEXECINTPTR* cells = &unit.stack[static_cast<std::size_t>(unit.stackptr - 2)];
    const auto left = static_cast<DBCBOOL>(cells[0].i);
    const auto right = static_cast<DBCBOOL>(cells[1].i);
    cells[0] = ks::sql::machine::IntCell(is_and ? ks::sql::TruthAnd(left, right)
                                                : ks::sql::TruthOr(left, right));
    --unit.stackptr;
    return true;
}

// An instruction that reaches outside its area (a jump target or a data
// reference), or a stack that could not grow, which reported itself.
[[gnu::cold, gnu::noinline]] DBCRETURN Fault(DBCHANDLE q) {
    if (ks::dbc::MsgCode(q) >= 0) {
        RegisterMachineError(q, DBCMSG_ILLEGAL_INSTRUCTION_POINTER_S);
    }
    return ks::dbc::MsgCode(q);
}

[[gnu::cold, gnu::noinline]] DBCRETURN IllegalInstruction(DBCHANDLE q, std::intptr_t op) {
    std::string number = std::to_string(op);
    RegisterMachineError(q, DBCMSG_ILLEGAL_INSTRUCTION_CODE_S, number.c_str());
    return ks::dbc::MsgCode(q);
}

// Runs from the instruction pointer to a Stop cell (the padding behind the
// code holds some) or an error; the queue's code. The instruction pointer
// stays in a local, so that it lives in a register, and each instruction
// goes on to the next one itself.
DBCRETURN Loop(DBCHANDLE q, RUNUNIT& unit) {
    const DBCEXECINTPTR* ip = unit.instrptr;
    DBCEXECINTPTR a;
    DBCEXECINTPTR b;
    for (;;) {
        // Only the code holds other cells than Stop, so the operands of an
        // instruction lie inside the code or its padding.
        const std::intptr_t op = ip->i;
        if (op == kOpStop) {
            return ks::dbc::MsgCode(q);
        }
        const DBCEXECINTPTR operand = ip[1];
        switch (op) {
            case kOpCallExternal:
                if (RunLogic(unit, operand.proc)) {
                    if (ks::dbc::MsgCode(q) < 0) {
                        return ks::dbc::MsgCode(q);
                    }
                    ip += 2;
                    continue;
                }
                unit.instrptr = ip + 2;
                if (operand.proc(q, &unit) < 0) {
                    return ks::dbc::MsgCode(q);
                }
                ip += 2;
                continue;
            case kOpPush:
            case kOpPushData:
                if (BeginsComparison(ip)) {
                    if (!RunComparison(q, unit, ip)) {
                        return Fault(q);
                    }
                    if (ks::dbc::MsgCode(q) < 0) {
                        return ks::dbc::MsgCode(q);
                    }
                    ip += 8;
                    continue;
                }
                if (!PushedCell(unit, ip, a) || !Push(q, &unit, a)) {
                    return Fault(q);
                }
                ip += 2;
                continue;
            case kOpPushAddress:
                if (!InData(unit, operand.i, 0) ||
                    !Push(q, &unit, ks::sql::machine::PointerCell(unit.data + operand.i))) {
                    return Fault(q);
                }
                ip += 2;
                continue;
            case kOpPushMemory:
                if (!InData(unit, operand.i, ip[2].i) || !PushMemory(q, unit, operand.i, ip[2].i)) {
                    return Fault(q);
                }
                ip += 3;
                continue;
            case kOpPop: {
                // The operand cell must be code, not the padding behind it.
                auto cell = static_cast<std::size_t>(ip + 1 - unit.code.data());
                if (cell >= static_cast<std::size_t>(unit.codesize) || !Pop(q, &unit, &a)) {
                    return Fault(q);
                }
                unit.code[cell] = a;
                ip += 2;
                continue;
            }
            case kOpPopData:
                if (!InData(unit, operand.i, sizeof(DBCEXECINTPTR)) || !Pop(q, &unit, &a)) {
                    return Fault(q);
                }
                std::memcpy(unit.data + operand.i, &a, sizeof a);
                ip += 2;
                continue;
            case kOpCall: {
                // The block runs as Run would run it, without checking the
                // references again, which the run checked as it began: a
                // fault already met ends the run, a target outside the code
                // is refused. A block of one comparison, a WHERE term, runs
                // in place.
                if (ks::dbc::MsgCode(q) < 0) {
                    return ks::dbc::MsgCode(q);
                }
                const DBCEXECINTPTR* target = JumpTarget(unit, operand.i);
                if (target == nullptr) {
                    return Fault(q);
                }
                if (IsComparisonBlock(target)) {
                    if (!RunComparison(q, unit, target)) {
                        return Fault(q);
                    }
                    unit.instrptr = ip + 2;
                    if (ks::dbc::MsgCode(q) < 0) {
                        return ks::dbc::MsgCode(q);
                    }
                    ip += 2;
                    continue;
                }
                unit.instrptr = target;
                const DBCRETURN called = Loop(q, unit);
                unit.instrptr = ip + 2;
                if (called < 0) {
                    return ks::dbc::MsgCode(q);
                }
                ip += 2;
                continue;
            }
            case kOpJump:
                ip = JumpTarget(unit, operand.i);
                if (ip == nullptr) {
                    return Fault(q);
                }
                continue;
            case kOpJumpZero:
            case kOpJumpNotZero:
                if (!Pop(q, &unit, &a)) {
                    return Fault(q);
                }
                ip += 2;
                if ((a.i == 0) == (op == kOpJumpZero)) {
                    ip = JumpTarget(unit, operand.i);
                    if (ip == nullptr) {
                        return Fault(q);
                    }
                }
                continue;
            case kOpJumpEqual:
            case kOpJumpNotEqual:
                if (!Pop(q, &unit, &a) || !Pop(q, &unit, &b)) {
                    return Fault(q);
                }
                ip += 2;
                if ((a.i == b.i) == (op == kOpJumpEqual)) {
                    ip = JumpTarget(unit, operand.i);
                    if (ip == nullptr) {
                        return Fault(q);
                    }
                }
                continue;
            default:
                return IllegalInstruction(q, op);
        }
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
