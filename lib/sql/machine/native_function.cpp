// The native operator of the scalar functions.
#include <array>
#include <cstdint>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/native.h"
#include "lib/sqloperators/scalarfn.h"
#include "lib/sqloperators/scalarfn_table.h"

using namespace ks::sql::machine;

namespace {

// Calls a scalar function with arguments taken from the stack. The function code, the time, the
// result record and the argument count come off first, then the arguments, which are split into
// one optional selector code and an array of value addresses. The result's address is pushed at
// the end, unless the stack ran out before.
constexpr std::size_t kMaxArguments = 20;

// The argument that is a code rather than a value, or none.
std::intptr_t SelectorIndex(std::intptr_t code) {
    const ks::sql::FunctionDef* def = ks::sql::FindFunction(static_cast<int>(code));
    // No argument has index -1, so without a selector all cells are values.
    return def != nullptr ? ks::sql::SelectorArgument(*def) : -1;
}

}  // namespace

DBCRETURN DMExecuteFunctionS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    std::intptr_t code = 0;
    DBCEXECINTPTR now{};
    DBCVALUE* result = nullptr;
    std::intptr_t count = 0;
    if (!PopInt(hMsgQueue, RunUnit, &code) || !Pop(hMsgQueue, RunUnit, &now) ||
        !PopResult(hMsgQueue, RunUnit, &result) || !PopInt(hMsgQueue, RunUnit, &count)) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    std::array<const DBCVALUE*, kMaxArguments> values;  // the first n are set
    std::size_t n = 0;
    int selector = 0;
    std::intptr_t selector_index = SelectorIndex(code);
    for (std::intptr_t i = 0; i < count; ++i) {
        DBCEXECINTPTR cell{};
        if (!Pop(hMsgQueue, RunUnit, &cell)) {
            return ks::dbc::MsgCode(hMsgQueue);
        }
        // With selector index 1 and three arguments, arguments 0 and 2 become values[0] and
        // values[1]. Values beyond the array are still popped, which keeps the stack balanced, but
        // dropped.
        if (i == selector_index) {
            selector = static_cast<int>(cell.i);
        } else if (n < values.size()) {
            values[n++] = static_cast<const DBCVALUE*>(cell.p);
        }
    }
    ks::sql::Function(hMsgQueue, RunUnit->heap, static_cast<int>(code),
                      static_cast<const DBCTIMESTAMP*>(now.p), selector, {values.data(), n},
                      result);
    Push(hMsgQueue, RunUnit, PointerCell(result));
    return ks::dbc::MsgCode(hMsgQueue);
}
