// Native operators that deliver values: NULL, USER, parameters, CONVERT
// between character and binary, key values of text read as binary, NULLIF
// and COALESCE.
#include <cstdint>
#include <cstring>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/native.h"
#include "lib/sqloperators/valueop.h"

using namespace ks::sql::machine;

// Runs operators of the stack machine that deliver a value: operands come off the run unit's stack
// in reverse of the order they were pushed, and what goes back is one cell pointing to a value. A
// result value, where an operator takes one, lies on top, is filled and is pushed again. An
// operand that cannot be popped ends the operator with nothing pushed, and callers learn the
// outcome from the queue's code. COALESCE differs in that its operands are positions of code,
// which it runs itself.
DBCRETURN DMExecuteNullS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    Push(hMsgQueue, RunUnit, PointerCell(&ks::sql::NullValue));
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteUserS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    DBCVALUE* result = nullptr;
    DBCEXECINTPTR session{};
    if (!PopResult(hMsgQueue, RunUnit, &result) || !Pop(hMsgQueue, RunUnit, &session)) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    // A null result cell is not filled but still pushed, so the stack keeps the one cell this
    // operator owes.
    if (result != nullptr) {
        const auto* user = static_cast<const SessionUser*>(session.p);
        // Without a session context USER is NULL rather than an error.
        if (user == nullptr) {
            result->type = DBC_VALUE_NULL;
        } else {
            std::string_view name = user->UserName();
            if (ks::sql::AllocValueBuffer(hMsgQueue, RunUnit->heap, result, name.size())) {
                auto* text = static_cast<KSTCHAR_T*>(result->buffer);
                std::memcpy(text, name.data(), name.size());
                text[name.size()] = '\0';
                result->type = DBC_VALUE_CHAR;
                result->data.string.data = text;
                // The length is not stored as a count: DBC_NTS makes readers look for the
                // terminator written above.
                result->data.string.length = DBC_NTS;
            }
        }
    }
    Push(hMsgQueue, RunUnit, PointerCell(result));
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteParamS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    DBCEXECINTPTR slot{};
    if (Pop(hMsgQueue, RunUnit, &slot)) {
        // The slot holds the address of a pointer to the value, not the value itself, so the
        // pointer is read afresh at each execution and the same code sees whatever is bound by
        // then.
        const void* value = slot.p != nullptr ? *static_cast<void* const*>(slot.p) : nullptr;
        Push(hMsgQueue, RunUnit, PointerCell(value));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteConvertValueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    DBCVALUE* result = nullptr;
    std::intptr_t sql_type = 0;
    const DBCVALUE* value = nullptr;
    if (PopResult(hMsgQueue, RunUnit, &result) && PopInt(hMsgQueue, RunUnit, &sql_type) &&
        PopValue(hMsgQueue, RunUnit, &value)) {
        ks::sql::ConvertValue(static_cast<int>(sql_type), value, result);
        Push(hMsgQueue, RunUnit, PointerCell(result));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteTextKeyValueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    DBCVALUE* result = nullptr;
    std::intptr_t bound = 0;
    std::intptr_t length = 0;
    const DBCVALUE* value = nullptr;
    // Only a key value that was really made is pushed; when TextKeyValue returns false the four
    // operands are gone and nothing replaces them.
    if (PopResult(hMsgQueue, RunUnit, &result) && PopInt(hMsgQueue, RunUnit, &bound) &&
        PopInt(hMsgQueue, RunUnit, &length) && PopValue(hMsgQueue, RunUnit, &value) &&
        ks::sql::TextKeyValue(hMsgQueue, RunUnit->heap, value, static_cast<DBCLEN>(length),
                              static_cast<ks::sql::KeyBound>(bound), result)) {
        Push(hMsgQueue, RunUnit, PointerCell(result));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteNullIfS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    const DBCVALUE* second = nullptr;
    const DBCVALUE* first = nullptr;
    // The second argument was pushed last and so comes off first; swapping the pops would compare
    // the same pair but return the wrong one.
    if (PopValue(hMsgQueue, RunUnit, &second) && PopValue(hMsgQueue, RunUnit, &first)) {
        Push(hMsgQueue, RunUnit, PointerCell(ks::sql::NullIf(hMsgQueue, first, second)));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteCoalesceS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    std::intptr_t count = 0;
    if (!PopInt(hMsgQueue, RunUnit, &count)) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    // Stays the answer when no argument has a value, or when the count is 0.
    const DBCVALUE* answer = &ks::sql::NullValue;
    bool found = false;
    for (std::intptr_t i = 0; i < count; ++i) {
        std::intptr_t position = 0;
        if (!PopInt(hMsgQueue, RunUnit, &position)) {
            return ks::dbc::MsgCode(hMsgQueue);
        }
        // Later arguments are not run, but their positions must still come off the stack. With the
        // arguments NULL, 7 and 9, the first two run, the third position is only popped, and 7 is
        // pushed.
        if (found) {
            continue;  // popped unused
        }
        // The argument's code runs above the offsets still to pop: keep them
        // below its result.
        DBCLEN below = RunUnit->stackptr;
        if (DBCExecCallS(hMsgQueue, RunUnit, static_cast<DBCLEN>(position)) < 0) {
            return ks::dbc::MsgCode(hMsgQueue);
        }
        const DBCVALUE* value = nullptr;
        // An argument whose code left nothing above the mark counts as NULL; popping anyway would
        // take the next argument's position for a value.
        if (RunUnit->stackptr <= below || !PopValue(hMsgQueue, RunUnit, &value)) {
            continue;
        }
        if (value != nullptr && value->type != DBC_VALUE_NULL && value->type != DBC_VALUE_NO_DATA) {
            answer = value;
            found = true;
        }
    }
    Push(hMsgQueue, RunUnit, PointerCell(answer));
    return ks::dbc::MsgCode(hMsgQueue);
}
