// LIKE and NOT LIKE.
#include "lib/dbc/values/value.h"
#include "lib/sqloperators/predicate.h"

namespace ks::sql {

// Evaluates LIKE by handing the operands to DBCLikeS, with the escape character wrapped as a text
// value when there is one, and then applies NOT to the answer.
DBCBOOL LikePredicate(DBCHANDLE hMsgQueue, bool negate, char escape, const DBCVALUE* pattern,
                      const DBCVALUE* expression) {
    DBCBOOL answer = DBC_BOOL_UNKNOWN;
    if (escape == 0) {
        answer = DBCLikeS(hMsgQueue, expression, pattern, nullptr);
    } else {
        DBCVALUE escape_value{};
        escape_value.type = DBC_VALUE_CHAR;
        // The length is explicit because `escape` is a single character with no terminator.
        escape_value.data.string.length = 1;
        escape_value.data.string.data = &escape;
        answer = DBCLikeS(hMsgQueue, expression, pattern, &escape_value);
    }
    if (!negate) {
        return answer;
    }
    return answer == DBC_BOOL_TRUE ? DBC_BOOL_FALSE : DBC_BOOL_TRUE;
}

}  // namespace ks::sql
