// Comparison, BETWEEN, IS NULL, IN lists and quantified comparisons.
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/values/value.h"
#include "lib/sqloperators/predicate.h"

namespace ks::sql {

namespace {

// Turns comparisons of SQL values into truth values. ComparisonPredicate screens out undefined
// operands, then takes equality through ComparedEqual and the other operators through
// ComparedOrder, which settles the common type pairs itself and leaves the rest to DBCCompareS.
// BETWEEN and IN call DBCCompareS directly. Quantified::Add runs ComparisonPredicate once per
// subquery row and folds the outcome into answer_, the state it carries from row to row.
bool Undefined(const DBCVALUE* v) {
    return v == nullptr || v->type == DBC_VALUE_NO_DATA;
}

DBCBOOL Truth(bool b) {
    return b ? DBC_BOOL_TRUE : DBC_BOOL_FALSE;
}

template <typename T>
int ThreeWay(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// DBCCompareS, with the pairs that most conditions compare taken straight
// to their order, as DBCCompareS takes them: texts by DBCStrSortS, an integer
// against a double as two doubles (NaN equal to every number).
int ComparedOrder(DBCHANDLE hMsgQueue, const DBCVALUE& left, const DBCVALUE& right) {
    if (left.type == DBC_VALUE_CHAR && right.type == DBC_VALUE_CHAR) {
        return DBCStrSortS(left.data.string.data, left.data.string.length, right.data.string.data,
                           right.data.string.length);
    }
    if (left.type == DBC_VALUE_INTEGER) {
        if (right.type == DBC_VALUE_INTEGER) {
            return ThreeWay(left.data.i, right.data.i);
        }
        if (right.type == DBC_VALUE_DOUBLE) {
            // The integer is widened rather than the double cut: 3 against 3.5 becomes 3.0 < 3.5
            // and gives -1, where cutting 3.5 to 3 would make them equal.
            return ThreeWay(static_cast<double>(left.data.i), right.data.f);
        }
    } else if (left.type == DBC_VALUE_DOUBLE) {
        if (right.type == DBC_VALUE_DOUBLE) {
            return ThreeWay(left.data.f, right.data.f);
        }
        if (right.type == DBC_VALUE_INTEGER) {
            return ThreeWay(left.data.f, static_cast<double>(right.data.i));
        }
    }
    return DBCCompareS(hMsgQueue, &left, &right);
}

// Whether the two values are equal as ComparedOrder has them, values that
// cannot be compared included: two texts without being ordered.
bool ComparedEqual(DBCHANDLE hMsgQueue, const DBCVALUE& left, const DBCVALUE& right) {
    if (left.type == DBC_VALUE_CHAR && right.type == DBC_VALUE_CHAR) {
        return DBCStrEqualS(left.data.string.data, left.data.string.length, right.data.string.data,
                            right.data.string.length);
    }
    const int c = ComparedOrder(hMsgQueue, left, right);
    // Tests against -1 and 1 instead of for 0, so that any other code from DBCCompareS counts as
    // equal, matching the last return of ComparisonPredicate.
    return c != -1 && c != 1;
}

}  // namespace

DBCBOOL ComparisonPredicate(DBCHANDLE hMsgQueue, int op, const DBCVALUE* left,
                            const DBCVALUE* right) {
    if (Undefined(left) || Undefined(right)) {
        return DBC_BOOL_UNKNOWN;
    }
    if (op == kCompareEqual || op == kCompareNotEqual) {
        // For "not equal" the right side is false, which inverts the test: 1 against 2 gives false
        // == false, so TRUE.
        return Truth(ComparedEqual(hMsgQueue, *left, *right) == (op == kCompareEqual));
    }
    const int c = ComparedOrder(hMsgQueue, *left, *right);
    if (c == -1) {
        return Truth(op == kCompareNotEqual || op == kCompareLess || op == kCompareLessOrEqual);
    }
    if (c == 1) {
        return Truth(op == kCompareNotEqual || op == kCompareGreater ||
                     op == kCompareGreaterOrEqual);
    }
    return Truth(op == kCompareEqual || op == kCompareLessOrEqual || op == kCompareGreaterOrEqual);
}

DBCBOOL BetweenPredicate(DBCHANDLE hMsgQueue, const DBCVALUE* value, const DBCVALUE* low,
                         const DBCVALUE* high) {
    if (Undefined(value) || Undefined(low) || Undefined(high)) {
        return DBC_BOOL_UNKNOWN;
    }
    // The first comparison tells on which side of `low` the value lies; `high` must then not lie
    // on the same side. For 5 BETWEEN 10 AND 1, 5 is below 10 and not below 1, so TRUE. A value
    // equal to `low` is inside whatever `high` is.
    int c = DBCCompareS(hMsgQueue, value, low);
    if (c == -1) {
        return Truth(DBCCompareS(hMsgQueue, value, high) != -1);
    }
    if (c == 1) {
        return Truth(DBCCompareS(hMsgQueue, value, high) != 1);
    }
    return DBC_BOOL_TRUE;
}

DBCBOOL NullPredicate(bool negate, const DBCVALUE* value) {
    if (Undefined(value)) {
        return DBC_BOOL_UNKNOWN;
    }
    return Truth((value->type == DBC_VALUE_NULL) != negate);
}

DBCBOOL InValuesPredicate(DBCHANDLE hMsgQueue, bool negate, const DBCVALUE* value,
                          std::span<const DBCVALUE* const> list) {
    if (Undefined(value)) {
        return DBC_BOOL_UNKNOWN;
    }
    for (const DBCVALUE* element : list) {
        // Only an exact 0 is a match here, and null pointers in the list are skipped. An empty
        // list falls through to FALSE, or TRUE for NOT IN.
        if (element != nullptr && DBCCompareS(hMsgQueue, value, element) == 0) {
            return Truth(!negate);
        }
    }
    return Truth(negate);
}

void Quantified::Add(DBCHANDLE hMsgQueue, const DBCVALUE* value, const DBCVALUE* row) {
    DBCBOOL t = ComparisonPredicate(hMsgQueue, op_, value, row);
    // FALSE settles ALL and TRUE settles ANY; UNKNOWN replaces only the starting answer and is
    // kept until a settling row comes. For 5 > ALL over 3, an undefined value and 7, the answer
    // goes TRUE, UNKNOWN, FALSE.
    if (all_) {
        if (t == DBC_BOOL_FALSE) {
            answer_ = DBC_BOOL_FALSE;
        } else if (t != DBC_BOOL_TRUE && answer_ == DBC_BOOL_TRUE) {
            answer_ = DBC_BOOL_UNKNOWN;
        }
    } else if (t == DBC_BOOL_TRUE) {
        answer_ = DBC_BOOL_TRUE;
    } else if (t != DBC_BOOL_FALSE && answer_ == DBC_BOOL_FALSE) {
        answer_ = DBC_BOOL_UNKNOWN;
    }
}

}  // namespace ks::sql
