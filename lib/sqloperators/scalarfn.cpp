// The entry of the scalar functions: the rules every function shares, then
// the family its row names.
#include "lib/sqloperators/scalarfn.h"

#include <algorithm>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqloperators/scalarfn_call.h"
#include "lib/sqloperators/scalarfn_table.h"

namespace ks::sql {

// Evaluates one scalar function: it marks the result undefined, wraps the arguments in a Call, and
// lets the family found by FindFunction fill the result. The outcome is read back from the message
// queue, so errors registered on the way reach the caller as the return code.
DBCRETURN Function(DBCHANDLE hMsgQueue, KSHEAP heap, int code, const DBCTIMESTAMP* now,
                   int selector, std::span<const DBCVALUE* const> args, DBCVALUE* result) {
    if (result == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Set before anything can fail, so a family that returns early leaves the result undefined.
    result->type = DBC_VALUE_NO_DATA;
    ks::GuardVoidEntry(
        [&] {
            scalar::Call call(hMsgQueue, heap, now, selector, args, result);
            // Null pointers are let through, since Call::Arg reads them as null values.
            bool undefined = std::any_of(args.begin(), args.end(), [](const DBCVALUE* v) {
                return v != nullptr && v->type == DBC_VALUE_NO_DATA;
            });
            const FunctionDef* def = FindFunction(code);
            if (undefined) {
                if (def != nullptr && def->zero_when_undefined) {
                    call.SetInteger(0);
                }
            } else if (def != nullptr) {
                def->family(call, code);
            } else {
                call.SetNull();  // a code the compiler never emits
            }
        },
        ks::dbc::ReportTo(hMsgQueue));
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace ks::sql
