// The statement virtual machine: every expression, predicate and search
// condition of a compiled statement is code for this small stack machine.
//
// An exec object holds one statement's code (an array of cells), the size of
// the data area each execution gets, the initialised parts of that area and
// the named references its code uses. A run unit is one execution: its own
// data area, stack and copy of the code. Named references are resolved into
// the run unit's copy, so two live executions of one statement never see each
// other's tables, parameters or timestamps.
//
// Cells are pointer-sized: an integer, a code position, a data offset, a
// truth value, an address or a native operator. Code positions count cells
// from 0; -1 means no code. Every block of code ends with a Stop cell.
//
// Every operation takes the caller's message queue first and returns the
// queue's code unless it says otherwise. A queue that already holds an
// error makes a call do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"

namespace ks {
class StopSignal;
}
struct tagRUNUNIT;
using RUNUNIT = tagRUNUNIT;
using PRUNUNIT = tagRUNUNIT*;

// A native operator: pops its operands from the run unit's stack, pushes
// its result, and returns the queue's code (negative ends the run).
using DBCEXECPROC = DBCRETURN (*)(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);

union tagDBCEXECINTPTR {
    std::intptr_t i;
    void* p;
    DBCEXECPROC proc;
};
using DBCEXECINTPTR = tagDBCEXECINTPTR;
using PDBCEXECINTPTR = tagDBCEXECINTPTR*;
static_assert(sizeof(DBCEXECINTPTR) == sizeof(void*));

// Opcodes.
enum DBCOpcode : std::intptr_t {
    kOpStop = 0,
    kOpPush = 1,           // value
    kOpPushAddress = 2,    // data offset: pushes the address data + offset
    kOpPushData = 3,       // data offset: pushes the cell stored there
    kOpPushMemory = 4,     // data offset, size: pushes the bytes as whole cells
    kOpPop = 10,           // cell: pops into the operand cell itself
    kOpPopData = 11,       // data offset: pops into the cell stored there
    kOpCall = 20,          // code position: runs the block there to its Stop
    kOpCallExternal = 21,  // native operator
    kOpJump = 30,          // code position
    kOpJumpZero = 31,      // code position: pops, jumps when 0
    kOpJumpNotZero = 32,   // code position: pops, jumps when not 0
    kOpJumpEqual = 33,     // code position: pops two, jumps when equal
    kOpJumpNotEqual = 34,  // code position: pops two, jumps when they differ
};

// An initialised part of the data area.
struct tagDATAINITBLOCK {
    DBCLEN position;
    std::vector<std::byte> data;
};
using DATAINITBLOCK = tagDATAINITBLOCK;

// The code positions whose cells receive a named reference's value.
struct tagREFERENCE_DATA {
    std::string name;
    std::vector<DBCLEN> positionlist;
};
using REFERENCE_DATA = tagREFERENCE_DATA;

struct tagEXECOBJECT {
    std::vector<DBCEXECINTPTR> code;
    DBCLEN datasize = 0;
    std::vector<DATAINITBLOCK> initlist;
    // By name, in DBCStrCmpS order.
    struct NameOrder {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, REFERENCE_DATA, NameOrder> references;
};
using EXECOBJECT = tagEXECOBJECT;
using PEXECOBJECT = tagEXECOBJECT*;

struct tagRUNUNIT {
    tagRUNUNIT() = default;
    tagRUNUNIT(const tagRUNUNIT&) = delete;
    tagRUNUNIT& operator=(const tagRUNUNIT&) = delete;
    ~tagRUNUNIT();  // destroys the heap with everything in it

    KSHEAP heap = nullptr;  // everything operators allocate for this execution
    // This execution's copy of the code, references resolved, followed by
    // kCodePadding Stop cells: an instruction near the end reads its
    // operands, and a run that leaves the code stops, inside the array.
    std::vector<DBCEXECINTPTR> code;
    std::byte* data = nullptr;  // the data area, from `heap`
    std::vector<DBCEXECINTPTR> stack;
    DBCLEN datasize = 0;
    DBCLEN codesize = 0;   // cells of code, the padding not counted
    DBCLEN stacksize = 0;  // cells of `stack`
    DBCLEN stackptr = 0;   // cells on the stack; the top is at stackptr - 1
    const DBCEXECINTPTR* instrptr = nullptr;
    std::vector<const REFERENCE_DATA*> unresolvedlist;  // in name order
    // Asked between rows whether the execution must end; none: never.
    ks::StopSignal* stop = nullptr;
    // This execution's number, unique in the process: state kept for one
    // execution tells it from a later one of a reset run unit.
    std::uint64_t run = 0;
    // A message queue of the pool (queuepool.h) for reports that are not the
    // execution's, kept from its first use to the run unit's end; null while
    // a use holds it.
    DBCHANDLE scratch = nullptr;
};

// Block size of a run unit's heap.
constexpr KSSIZE_T kRunUnitHeapSize = 1024;
// Stop cells behind a run unit's code: more than the operands of any
// instruction.
constexpr std::size_t kCodePadding = 3;
// Cells of a new stack, and of each growth.
constexpr DBCLEN kStackGrowth = 64;

// ---- exec object (compile time) ----

PEXECOBJECT DBCCreateExecObjectS(DBCHANDLE hMsgQueue);
DBCRETURN DBCDestroyExecObjectS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject);
// Appends the cell; its code position, or -1 for a null exec object or cell.
DBCLEN DBCExecObjectAddCodeS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject,
                             const DBCEXECINTPTR* Cell);
// Overwrites the cell at `Position` (a jump target, say); the position, or -1.
DBCLEN DBCExecObjectInsertCodeS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Position,
                                const DBCEXECINTPTR* Cell);
// The position the next cell will get; -1 for a null exec object.
DBCLEN DBCExecObjectGetCodeSizeS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject);
// Reserves `Size` bytes of data area at the data size rounded up to
// `Alignment`; their offset, or -1.
DBCLEN DBCExecObjectAddDataS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Size,
                             DBCLEN Alignment);
// The same, and every run unit starts with a copy of `Data` there.
DBCLEN DBCExecObjectAddInitializedDataS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Size,
                                        DBCLEN Alignment, const void* Data);
// The cell at `Position` receives the value of the reference `Name`; ignored
// for an empty name or a negative position.
DBCRETURN DBCExecObjectAddReferenceS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject,
                                     const KSTCHAR_T* Name, DBCLEN Position);

// ---- run unit (execution time) ----

// A new execution: a zeroed data area with the initialised blocks, a stack of
// 64 cells, a copy of the code and every reference unresolved. Null for a
// null exec object or when memory runs out.
PRUNUNIT DBCCreateRunUnitS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject);
DBCRETURN DBCDestroyRunUnitS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// Makes a run unit that has ended a new execution of `ExecObject`, as
// DBCCreateRunUnitS would, keeping its heap's first area and its vectors:
// everything allocated in its heap is gone. False for a null argument or
// when memory runs out; the unit is then to be destroyed.
bool DBCResetRunUnitS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, PEXECOBJECT ExecObject);
// Writes `Value` into this run unit's code cells recorded for `Name`.
DBCRETURN DBCRunUnitResolveReferenceS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, const KSTCHAR_T* Name,
                                      void* Value);
// Runs the block at `Position` to its Stop. Values it leaves stay on the
// stack. Unresolved references ("HY000" "Unresolved reference:  " + name,
// once each) or a position outside the code ("HY000" "Instruction pointer
// outside code segment limits") run nothing.
DBCRETURN DBCExecCallS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DBCLEN Position);
// The address of the data area at `Offset`; null beyond the data size.
void* DBCGetDataAddressS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DBCLEN Offset);

namespace ks::sql::machine {

// DBCGetDataAddressS for hot paths, without a call.
inline void* DataAddress(PRUNUNIT unit, DBCLEN offset) {
    if (unit == nullptr || offset < 0 || offset > unit->datasize) {
        return nullptr;
    }
    return unit->data + offset;
}

}  // namespace ks::sql::machine

KSHEAP DBCRunUnitGetHeapS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// A block of the run unit's heap, freed with the run unit.
void* DBCRunUnitAllocS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, KSSIZE_T Size);
// Pushes the cell (none when null: the stack only grows).
DBCRETURN DBCExecPushS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, const DBCEXECINTPTR* Cell);
// Pops the top cell into `Cell` (may be null); "HY000" "Stack underflow" on
// an empty stack.
DBCRETURN DBCExecPopS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DBCEXECINTPTR* Cell);
