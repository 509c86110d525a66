// The entry of the scalar functions: the rules every function shares, then
// the family that knows the code.
#include "lib/sql/operators/scalarfn.h"

#include <algorithm>

#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/operators/scalarfn_call.h"

namespace ks::sql {

namespace {

// Checks the arguments of a scalar function call and hands the call to the family that owns its
// code. Function sets the result to undefined, looks for undefined arguments and otherwise lets
// Dispatch pick the family, which works through the shared Call. The guard around this reports to
// the message queue, and the return code is read from that queue.
bool FindsPosition(int code) {
    return code == kFnLocate || code == kFnPosition || code == kFnOccurrences;
}

// The search codes are tested before the kFnAscii to kFnUcase range, so one lying inside it would
// still reach SearchFunction.
void Dispatch(const scalar::Call& call, int code) {
    if (code >= kFnCurrentDate && code <= kFnSecond) {
        scalar::DateTimeFunction(call, code);
    } else if (code == kFnTimestampAdd || code == kFnTimestampDiff) {
        scalar::IntervalFunction(call, code);
    } else if (FindsPosition(code) || code == kFnReplace) {
        scalar::SearchFunction(call, code);
    } else if (code >= kFnAscii && code <= kFnUcase) {
        scalar::StringFunction(call, code);
    } else if (code >= kFnBitAnd && code <= kFnBitNot) {
        scalar::BitFunction(call, code);
    } else if (code >= kFnAbs && code <= kFnTruncate) {
        scalar::NumericFunction(call, code);
    } else if (code == kFnConvert || code == kFnAsChar) {
        scalar::ConvertFunction(call, code);
    } else {
        call.SetNull();  // a code the compiler never emits
    }
}

}  // namespace

DBCRETURN Function(DBCHANDLE hMsgQueue, KSHEAP heap, int code, const DBCTIMESTAMP* now,
                   int selector, std::span<const DBCVALUE* const> args, DBCVALUE* result) {
    if (result == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Set before the guard, so an undefined argument needs no further write to give an undefined
    // result.
    result->type = DBC_VALUE_NO_DATA;
    ks::GuardVoidEntry(
        [&] {
            scalar::Call call(hMsgQueue, heap, now, selector, args, result);
            bool undefined = std::any_of(args.begin(), args.end(), [](const DBCVALUE* v) {
                // Null pointers among the arguments are let through to the family.
                return v != nullptr && v->type == DBC_VALUE_NO_DATA;
            });
            if (!undefined) {
                Dispatch(call, code);
            } else if (FindsPosition(code)) {
                // The position functions answer 0 for an undefined argument.
                call.SetInteger(0);
            }
        },
        ks::dbc::ReportTo(hMsgQueue));
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace ks::sql
