// Truth values of SQL conditions: TRUE (-1), FALSE (0) and UNKNOWN (100), as
// predicates answer them, and the logic over them.
#pragma once

#include "lib/dbc/datatypes/value_types.h"

namespace ks::sql {

// NOT: TRUE and FALSE swap; anything else is UNKNOWN.
constexpr DBCBOOL TruthNot(DBCBOOL a) {
    if (a == DBC_BOOL_TRUE) {
        return DBC_BOOL_FALSE;
    }
    return a == DBC_BOOL_FALSE ? DBC_BOOL_TRUE : DBC_BOOL_UNKNOWN;
}

// AND: UNKNOWN only when both sides are UNKNOWN; otherwise TRUE when both are
// TRUE, else FALSE (so UNKNOWN AND TRUE is FALSE).
constexpr DBCBOOL TruthAnd(DBCBOOL a, DBCBOOL b) {
    if (a == DBC_BOOL_UNKNOWN && b == DBC_BOOL_UNKNOWN) {
        return DBC_BOOL_UNKNOWN;
    }
    return a == DBC_BOOL_TRUE && b == DBC_BOOL_TRUE ? DBC_BOOL_TRUE : DBC_BOOL_FALSE;
}

// OR: UNKNOWN only when both sides are UNKNOWN; otherwise TRUE when either is
// TRUE, else FALSE (so UNKNOWN OR FALSE is FALSE).
constexpr DBCBOOL TruthOr(DBCBOOL a, DBCBOOL b) {
    if (a == DBC_BOOL_UNKNOWN && b == DBC_BOOL_UNKNOWN) {
        return DBC_BOOL_UNKNOWN;
    }
    return a == DBC_BOOL_TRUE || b == DBC_BOOL_TRUE ? DBC_BOOL_TRUE : DBC_BOOL_FALSE;
}

// Whether a row passes a condition (WHERE, HAVING, ON, CASE WHEN, the rows a
// DELETE or UPDATE touches): only TRUE does. UNKNOWN, and any other cell
// value, rejects the row, so a comparison with a missing subquery row never
// selects rows.
constexpr bool Accepts(DBCBOOL a) {
    return a == DBC_BOOL_TRUE;
}

}  // namespace ks::sql
