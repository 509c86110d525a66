// The run unit's stack as the execute loop and the native operators use it.
#pragma once

#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::machine {

// "HY000" "Stack underflow".
void RegisterUnderflow(DBCHANDLE hMsgQueue);
// Grows the stack by `cells` (at least 64); false ("HY001") when memory runs
// out.
bool GrowStack(DBCHANDLE hMsgQueue, PRUNUNIT unit, DBCLEN cells);

inline bool Push(DBCHANDLE hMsgQueue, PRUNUNIT unit, DBCEXECINTPTR cell) {
    if (unit->stackptr == unit->stacksize && !GrowStack(hMsgQueue, unit, kStackGrowth)) {
        return false;
    }
    unit->stack[static_cast<std::size_t>(unit->stackptr++)] = cell;
    return true;
}

inline bool Pop(DBCHANDLE hMsgQueue, PRUNUNIT unit, DBCEXECINTPTR* cell) {
    if (unit->stackptr == 0) {
        RegisterUnderflow(hMsgQueue);
        return false;
    }
    *cell = unit->stack[static_cast<std::size_t>(--unit->stackptr)];
    return true;
}

inline DBCEXECINTPTR IntCell(std::intptr_t i) {
    DBCEXECINTPTR c;
    c.i = i;
    return c;
}

inline DBCEXECINTPTR PointerCell(const void* p) {
    DBCEXECINTPTR c;
    c.p = const_cast<void*>(p);
    return c;
}

// Operands of native operators: a value (by address), a result value to
// fill, or an integer.
inline bool PopValue(DBCHANDLE hMsgQueue, PRUNUNIT unit, const DBCVALUE** value) {
    DBCEXECINTPTR c;
    if (!Pop(hMsgQueue, unit, &c)) {
        return false;
    }
    *value = static_cast<const DBCVALUE*>(c.p);
    return true;
}

inline bool PopResult(DBCHANDLE hMsgQueue, PRUNUNIT unit, DBCVALUE** value) {
    DBCEXECINTPTR c;
    if (!Pop(hMsgQueue, unit, &c)) {
        return false;
    }
    *value = static_cast<DBCVALUE*>(c.p);
    return true;
}

inline bool PopInt(DBCHANDLE hMsgQueue, PRUNUNIT unit, std::intptr_t* i) {
    DBCEXECINTPTR c;
    if (!Pop(hMsgQueue, unit, &c)) {
        return false;
    }
    *i = c.i;
    return true;
}

}  // namespace ks::sql::machine
