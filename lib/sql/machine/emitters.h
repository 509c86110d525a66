// The code emitters: what the compiler calls to write a statement's code.
//
// Each appends one instruction to the exec object: its opcode cell, then its
// operand cell (Stop has none). The result is the code position of the
// opcode cell, or -1 when the exec object is null or memory ran out (then
// "HY001" is in the queue). The operand cell is at that position + 1: that
// is where a jump target is filled in later (DBCExecObjectInsertCodeS) and
// where a named reference is recorded (DBCExecObjectAddReferenceS).
//
// A compiled block is a run of instructions that ends with Stop; calling it
// (DBCExecCallS, or the Call instruction) leaves its result on the stack.
// Typical shapes:
//
//   left < right, as a truth value:
//     PushData(left's cell) PushData(right's cell) Push(3)
//     CallExternal(DMExecuteComparisonS)
//   a + b into the result record at offset r:
//     PushData(a) PushData(b) PushAddress(r) CallExternal(DMExecuteAddS)
//   CASE WHEN c THEN x ELSE y END:
//     <c>  p = JumpNotTrue(?)  <x>  j = Jump(?)
//     Insert(p + 1, here)  <y>  Insert(j + 1, here)
//
// Conditions that choose rows or branches (WHERE, HAVING, ON, CASE WHEN)
// branch with JumpNotTrue, never with JumpZero on the truth value itself:
// only TRUE passes, UNKNOWN takes the FALSE branch.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/machine.h"

DBCLEN SQLGenerateStopS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject);
// Pushes the cell's value (0 when `Cell` is null).
DBCLEN SQLGeneratePushS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, const DBCEXECINTPTR* Cell);
// Pushes the address of the data area at `Offset`.
DBCLEN SQLGeneratePushAddressS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Offset);
// Pushes the cell stored in the data area at `Offset`.
DBCLEN SQLGeneratePushDataS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Offset);
// Pops the top cell into the data area at `Offset`.
DBCLEN SQLGeneratePopDataS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Offset);
// Calls a native operator (lib/sql/machine/native.h).
DBCLEN SQLGenerateCallExternalS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCEXECPROC Operator);
// Jumps to `Position`: always; when the popped cell is 0; when it is not 0;
// when the two popped cells are equal.
DBCLEN SQLGenerateJumpS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position);
DBCLEN SQLGenerateJumpZeroS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position);
DBCLEN SQLGenerateJumpNotZeroS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position);
DBCLEN SQLGenerateJumpEqualS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position);
// Pops a truth value and jumps to `Position` unless it is TRUE (FALSE and
// UNKNOWN jump). Two instructions: CallExternal(DMExecuteIsTrueS), then
// JumpZero; the result is the JumpZero's position, so its target is at the
// result + 1 like any jump's.
DBCLEN SQLGenerateJumpNotTrueS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position);
