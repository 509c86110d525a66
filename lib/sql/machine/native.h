// The native operators of compiled expressions, reached with CallExternal.
//
// Each pops its operands (the one pushed last first, as listed), pushes one
// result cell unless said otherwise, and returns the queue's code. A value
// travels as the address of its DBCVALUE, a truth value (-1 TRUE, 0 FALSE,
// 100 UNKNOWN), an integer or a code position as the cell itself. Result
// values are records that the compiler reserved in the data area; the
// operator fills the record and pushes its address.
#pragma once

#include <string_view>

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::machine {

// What USER needs of the session: kSessionContextReference resolves to an
// object of this kind.
class SessionUser {
  public:
    virtual ~SessionUser() = default;
    virtual std::string_view UserName() const = 0;
};

}  // namespace ks::sql::machine

// result value, right, left -> result value: left op right (DBCAddS ...).
DBCRETURN DMExecuteAddS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
DBCRETURN DMExecuteSubtractS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
DBCRETURN DMExecuteMultiplyS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
DBCRETURN DMExecuteDivideS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// right, left -> the integer DBCCompareS (left, right).
DBCRETURN DMExecuteCompareS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// result value, operand -> result value: unary minus.
DBCRETURN DMExecuteNegSignS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);

// truth -> NOT truth; right, left -> left OR / AND right.
DBCRETURN DMExecuteNotS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
DBCRETURN DMExecuteOrS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
DBCRETURN DMExecuteAndS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// truth -> -1 when it is TRUE, else 0: what a conditional jump of a filter or
// a CASE WHEN tests, so that UNKNOWN takes the FALSE branch.
DBCRETURN DMExecuteIsTrueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);

// operator code (1 = ... 6 >=), right, left -> truth.
DBCRETURN DMExecuteComparisonS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// high, low, value -> truth (bounds in either order).
DBCRETURN DMExecuteBetweenS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// NOT flag, escape character (0: none), pattern, value -> truth.
DBCRETURN DMExecuteLikeS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// NOT flag, value -> truth of IS [NOT] NULL.
DBCRETURN DMExecuteNullPredicateS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// NOT flag, count n, address of n value addresses, value -> truth.
DBCRETURN DMExecuteInValuesS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);

// nothing -> the null value.
DBCRETURN DMExecuteNullS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// result value, session (a SessionUser, or none) -> result value: the user
// name as text, or null without a session.
DBCRETURN DMExecuteUserS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// address of a parameter's value field -> the value it points to (none when
// the address is none).
DBCRETURN DMExecuteParamS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// result value, SQL type code, value -> result value: CONVERT between
// character and binary, else a copy.
DBCRETURN DMExecuteConvertValueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// result value, key bound (0 equal, 1 lower, 2 upper), field length, value
// -> result value: the key value of a binary value over a text field.
DBCRETURN DMExecuteTextKeyValueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// second, first -> null when they compare equal, else first.
DBCRETURN DMExecuteNullIfS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// count n, then n code positions in argument order -> the first value that
// is neither null nor undefined, else null. Later arguments are not run.
DBCRETURN DMExecuteCoalesceS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
// function code, execution time (DBCTIMESTAMP address), result value,
// argument count n, then n arguments, the first popped being argument 0 ->
// result value. The interval of TIMESTAMPADD and TIMESTAMPDIFF (argument 0)
// and the target type of CONVERT (argument 1) are codes, the rest values;
// at most 20 arguments.
DBCRETURN DMExecuteFunctionS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit);
