// Run units: one execution of an exec object.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/queuepool.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/machine/machine_stack.h"

// Builds, restarts and tears down run units, and gives callers a way into their stack, heap and
// data area. Creating and resetting both go through Begin, which copies the exec object's code
// into the unit, so references have to be resolved again after each of them, before the code runs.
// Resolving writes an address into that private copy and leaves the exec object untouched. The
// unit owns its heap: the destructor hands back the scratch queue and then destroys the heap, also
// when creation stops half way.
tagRUNUNIT::~tagRUNUNIT() {
    ks::dbc::GiveBackQueue(scratch);
    DBCDestroyHeapS(heap);
}

namespace {

// Lays out a fresh execution of `exec` in `unit`, whose heap is empty: the
// data area zeroed with its initialised blocks, the code copied with its
// Stop cells behind, the stack emptied and every reference unresolved.
bool Begin(DBCHANDLE hMsgQueue, const EXECOBJECT& exec, RUNUNIT& unit) {
    unit.datasize = exec.datasize;
    auto size = static_cast<std::size_t>(exec.datasize);
    // An empty data area still asks for one byte, so that null here can be taken as a failed
    // allocation.
    unit.data = static_cast<std::byte*>(DBCAllocS(hMsgQueue, unit.heap, size > 0 ? size : 1));
    if (unit.data == nullptr) {
        return false;
    }
    std::memset(unit.data, 0, size);
    for (const DATAINITBLOCK& block : exec.initlist) {
        if (!block.data.empty()) {
            std::memcpy(unit.data + block.position, block.data.data(), block.data.size());
        }
    }
    DBCEXECINTPTR stop{};
    stop.i = kOpStop;
    unit.code.assign(exec.code.begin(), exec.code.end());
    // Leaves out the padding: 10 code cells give codesize 10 although the vector holds 10 +
    // kCodePadding. Resolving checks against codesize and so cannot overwrite a Stop cell.
    unit.codesize = static_cast<DBCLEN>(exec.code.size());
    unit.code.resize(exec.code.size() + kCodePadding, stop);
    // A stack that grew in an earlier run keeps its size; a reset never shrinks it.
    if (unit.stack.size() < static_cast<std::size_t>(kStackGrowth)) {
        unit.stack.resize(static_cast<std::size_t>(kStackGrowth));
    }
    unit.stacksize = static_cast<DBCLEN>(unit.stack.size());
    unit.stackptr = 0;
    unit.instrptr = nullptr;
    unit.stop = nullptr;
    // Shared by all units, so each start, resets included, gets its own number, beginning with 1.
    // Relaxed order is enough because the counter guards no other data.
    static std::atomic<std::uint64_t> runs{0};
    unit.run = runs.fetch_add(1, std::memory_order_relaxed) + 1;
    unit.unresolvedlist.clear();
    for (const auto& [name, ref] : exec.references) {
        // These point into the exec object, which must therefore outlive the use of this list.
        unit.unresolvedlist.push_back(&ref);
    }
    return true;
}

PRUNUNIT NewRunUnit(DBCHANDLE hMsgQueue, const EXECOBJECT& exec) {
    auto unit = std::make_unique<RUNUNIT>();
    unit->heap = DBCCreateHeapS(hMsgQueue, kRunUnitHeapSize);
    if (unit->heap == nullptr || !Begin(hMsgQueue, exec, *unit)) {
        return nullptr;
    }
    return unit.release();
}

}  // namespace

PRUNUNIT DBCCreateRunUnitS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject) {
    if (ExecObject == nullptr) {
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<PRUNUNIT>(nullptr), [&] { return NewRunUnit(hMsgQueue, *ExecObject); },
        ks::dbc::ReportTo(hMsgQueue));
}

bool DBCResetRunUnitS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, PEXECOBJECT ExecObject) {
    if (RunUnit == nullptr || ExecObject == nullptr) {
        return false;
    }
    return ks::GuardEntry(
        false,
        [&] {
            // Must come before Begin, which expects an empty heap. Addresses handed out from this
            // heap earlier are no longer valid, and after a false return the unit is not ready to
            // run.
            ks_hpreset(RunUnit->heap);
            return Begin(hMsgQueue, *ExecObject, *RunUnit);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DBCDestroyRunUnitS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    delete RunUnit;
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DBCRunUnitResolveReferenceS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, const KSTCHAR_T* Name,
                                      void* Value) {
    if (RunUnit == nullptr || Name == nullptr) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    auto& pending = RunUnit->unresolvedlist;
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if ((*it)->name != Name) {
            continue;
        }
        for (DBCLEN position : (*it)->positionlist) {
            if (position < RunUnit->codesize) {
                RunUnit->code[static_cast<std::size_t>(position)].p = Value;
            }
        }
        // Erasing invalidates the iterator, so the loop has to end here. A second call with the
        // same name finds nothing and registers no message.
        pending.erase(it);
        break;
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

void* DBCGetDataAddressS(DBCHANDLE /*hMsgQueue*/, PRUNUNIT RunUnit, DBCLEN Offset) {
    return ks::sql::machine::DataAddress(RunUnit, Offset);
}

KSHEAP DBCRunUnitGetHeapS(DBCHANDLE /*hMsgQueue*/, PRUNUNIT RunUnit) {
    return RunUnit == nullptr ? nullptr : RunUnit->heap;
}

void* DBCRunUnitAllocS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, KSSIZE_T Size) {
    return RunUnit == nullptr ? nullptr : DBCAllocS(hMsgQueue, RunUnit->heap, Size);
}

DBCRETURN DBCExecPushS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, const DBCEXECINTPTR* Cell) {
    if (RunUnit != nullptr) {
        if (Cell != nullptr) {
            ks::sql::machine::Push(hMsgQueue, RunUnit, *Cell);
        } else if (RunUnit->stackptr < RunUnit->stacksize ||
                   ks::sql::machine::GrowStack(hMsgQueue, RunUnit, kStackGrowth)) {
            // Without a cell the slot is reserved but not written, so it holds whatever was there.
            ++RunUnit->stackptr;
        }
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DBCExecPopS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DBCEXECINTPTR* Cell) {
    if (RunUnit != nullptr) {
        // Popping into a local leaves the caller's cell unchanged on underflow; a null Cell simply
        // discards the top.
        DBCEXECINTPTR top{};
        if (ks::sql::machine::Pop(hMsgQueue, RunUnit, &top) && Cell != nullptr) {
            *Cell = top;
        }
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

namespace ks::sql::machine {

void RegisterUnderflow(DBCHANDLE hMsgQueue) {
    DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR, DBCMSG_STACK_UNDERFLOW_S);
}

bool GrowStack(DBCHANDLE hMsgQueue, PRUNUNIT unit, DBCLEN cells) {
    try {
        DBCLEN size = unit->stacksize + std::max(cells, kStackGrowth);
        // Resizing comes first, so a failed allocation leaves stack and stacksize in step. Growth
        // may move the cells: do not keep a cell address across it.
        unit->stack.resize(static_cast<std::size_t>(size));
        unit->stacksize = size;
        return true;
    } catch (const std::bad_alloc&) {
        ks::dbc::RegisterNoMemory(hMsgQueue);
        return false;
    }
}

}  // namespace ks::sql::machine
