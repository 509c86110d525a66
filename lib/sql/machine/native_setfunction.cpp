// The native operator of set functions.
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/setfunction.h"

using namespace ks::sql::machine;

// Pops a set function and a result record, has the function fill the record if both addresses are
// present, and pushes the record's address even when nothing was filled, so that two cells become
// one.
DBCRETURN DMExecuteSetFunctionS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    DBCEXECINTPTR function{};
    DBCVALUE* result = nullptr;
    if (Pop(hMsgQueue, RunUnit, &function) && PopResult(hMsgQueue, RunUnit, &result)) {
        auto* set_function = static_cast<SetFunction*>(function.p);
        if (set_function != nullptr && result != nullptr) {
            set_function->Fill(hMsgQueue, RunUnit, result);
        }
        Push(hMsgQueue, RunUnit, PointerCell(result));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}
