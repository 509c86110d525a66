// LIKE and NOT LIKE.
#include "lib/dbc/value.h"
#include "lib/sql/operators/predicate.h"

namespace ks::sql {

// Answers LIKE through DBCLikeS and NOT LIKE by turning its answer round. The escape value points
// at the by-value parameter, so it must not outlive the call.
DBCBOOL LikePredicate(DBCHANDLE hMsgQueue, bool negate, char escape, const DBCVALUE* pattern,
                      const DBCVALUE* expression) {
    DBCVALUE escape_value{};
    escape_value.type = DBC_VALUE_CHAR;
    escape_value.data.string.length = 1;
    escape_value.data.string.data = &escape;
    // An escape of 0 sends a null pointer.
    DBCBOOL answer =
        DBCLikeS(hMsgQueue, expression, pattern, escape != 0 ? &escape_value : nullptr);
    if (!negate) {
        return answer;
    }
    return answer == DBC_BOOL_TRUE ? DBC_BOOL_FALSE : DBC_BOOL_TRUE;
}

}  // namespace ks::sql
