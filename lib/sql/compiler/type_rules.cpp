// The type rules: nullability, numeric places, the merged type of CASE
// results, the type of arithmetic, and the checks of two operand types.
#include <algorithm>
#include <climits>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/descriptor.h"
#include "lib/sql/compiler/messages.h"

using namespace ks::sql::compiler;

namespace {

// BIT counts as an integer, so it is allowed in arithmetic: BIT with BIT gives INTEGER in
// GetValueType.
bool IsIntegerClass(int type) {
    return type == DM_DESC_BIT || type == DM_DESC_INTEGER || type == DM_DESC_SMALLINT ||
           type == DM_DESC_TINYINT;
}

bool IsDecimalClass(int type) {
    return type == DM_DESC_DECIMAL || type == DM_DESC_NUMERIC;
}

bool IsApproximateClass(int type) {
    return type == DM_DESC_DOUBLE || type == DM_DESC_FLOAT || type == DM_DESC_REAL;
}

bool IsNumericClass(int type) {
    return IsIntegerClass(type) || IsDecimalClass(type) || IsApproximateClass(type);
}

// The classes whose members compare with each other; 0 for none.
int TypeClass(int type) {
    // Character and binary codes share one class, so a CHAR may be compared with a BINARY, whereas
    // DATE and TIMESTAMP are in different classes and may not.
    if (IsCharacterOrBinary(type)) {
        return 1;
    }
    switch (type) {
        case DM_DESC_DATE:
        case DM_DESC_TYPE_DATE:
            return 2;
        case DM_DESC_TIME:
        case DM_DESC_TYPE_TIME:
            return 3;
        case DM_DESC_TIMESTAMP:
        case DM_DESC_TYPE_TIMESTAMP:
            return 4;
        default:
            // 0 also covers the null and undefined codes, which CheckDataTypes lets through before
            // it compares classes.
            return IsNumericClass(type) ? 5 : 0;
    }
}

// Width order of the bit-compatible codes.
int BitWidth(int type) {
    switch (type) {
        case DM_DESC_BIT:
            return 1;
        case DM_DESC_TINYINT:
            return 2;
        case DM_DESC_SMALLINT:
            return 3;
        case DM_DESC_INTEGER:
            return 4;
        default:
            // 0 means the type has no place in this order, which BitCompatibleType takes as
            // incompatible.
            return 0;
    }
}

// X with the integer and decimal places of both.
DESCRIPTOR WithPlacesOfBoth(DESCRIPTOR x, const DESCRIPTOR& y) {
    DBCLEN x_integer = 0;
    DBCLEN y_integer = 0;
    int x_decimal = 0;
    int y_decimal = 0;
    GetNumericPlaces(&x, &x_integer, &x_decimal);
    GetNumericPlaces(&y, &y_integer, &y_decimal);
    // The scale is set first because the precision is built on it. Precision 5, scale 2 with
    // precision 6, scale 4: integer places 3 and 2, so scale 4 and precision 3 + 4 = 7, which
    // holds both 999.99 and 99.9999.
    x.scale = std::max(x_decimal, y_decimal);
    x.precision = std::max(x_integer, y_integer) + x.scale;
    return x;
}

DESCRIPTOR MergeCase(const DESCRIPTOR& x, const DESCRIPTOR& y) {
    // An untyped NULL gives way to the other side; when both are NULL the result is NULL as well.
    if (x.type == DM_DESC_NULL) {
        return y;
    }
    if (IsIntegerClass(x.type)) {
        // A decimal value is a double at run time: so is the merged one.
        return IsDecimalClass(y.type) || IsApproximateClass(y.type) ? MakeDescriptor(DM_DESC_DOUBLE)
                                                                    : x;
    }
    if (IsDecimalClass(x.type)) {
        return IsApproximateClass(y.type) ? MakeDescriptor(DM_DESC_DOUBLE) : WithPlacesOfBoth(x, y);
    }
    // Two REAL operands skip this and keep REAL through the default case below.
    if (x.type == DM_DESC_REAL && IsNumericClass(y.type) && y.type != DM_DESC_REAL) {
        // A real holds 4 bytes: the other's values would lose digits.
        return MakeDescriptor(DM_DESC_DOUBLE);
    }
    switch (x.type) {
        case DM_DESC_CHAR:
        case DM_DESC_VARCHAR:
            if (y.type == DM_DESC_VARCHAR) {
                // This width is a minimum, not the final one: CaseType raises it to the longer
                // side, so a side of precision 300 gives 300.
                return MakeDescriptor(DM_DESC_VARCHAR, 254);
            }
            if (y.type == DM_DESC_LONGVARCHAR) {
                return MakeDescriptor(DM_DESC_LONGVARCHAR, 4096);
            }
            // Keeps the width of x alone; CaseType then widens it, so CHAR of 3 with CHAR of 8
            // ends as CHAR of 8.
            return x;
        case DM_DESC_DATE:
        case DM_DESC_TYPE_DATE:
            // Only a timestamp can hold both a date and a time of day, so a date mixed with either
            // kind becomes one.
            return y.type == DM_DESC_TIME || y.type == DM_DESC_TIMESTAMP ||
                           y.type == DM_DESC_TYPE_TIME || y.type == DM_DESC_TYPE_TIMESTAMP
                       ? MakeDescriptor(DM_DESC_TIMESTAMP)
                       : x;
        case DM_DESC_BINARY:
            if (y.type == DM_DESC_VARBINARY) {
                return MakeDescriptor(DM_DESC_VARBINARY, 255);
            }
            if (y.type == DM_DESC_LONGVARBINARY) {
                return MakeDescriptor(DM_DESC_LONGVARBINARY, 4096);
            }
            return x;
        case DM_DESC_VARBINARY:
            return y.type == DM_DESC_LONGVARBINARY ? MakeDescriptor(DM_DESC_LONGVARBINARY, 4096)
                                                   : x;
        default:
            return x;
    }
}

}  // namespace

// CaseType relies on this to know that precision is a length it may maximize, and TypeClass to
// form its first class. A new character or binary code has to be added here for both to treat it
// so.
bool ks::sql::compiler::IsCharacterOrBinary(int type) {
    switch (type) {
        case DM_DESC_BINARY:
        case DM_DESC_CHAR:
        case DM_DESC_VARBINARY:
        case DM_DESC_VARCHAR:
        case DM_DESC_LONGVARBINARY:
        case DM_DESC_LONGVARCHAR:
            return true;
        default:
            return false;
    }
}

void ks::sql::compiler::CompileError(DBCHANDLE hMsgQueue, const char* text) {
    // Only registers the message; the caller still has to return its own failure value.
    DBCRegisterMsgS(hMsgQueue, "42000", -1, DBC_ERROR, text);
}

int GetNullable(int Nullable1, int Nullable2) {
    // The codes are those of ODBC: 0 no nulls, 1 nullable, 2 unknown. A nullable side decides at
    // once; otherwise an unknown side makes the result unknown, so 0 with 2 gives 2 and only 0
    // with 0 gives 0.
    if (Nullable1 == 1 || Nullable2 == 1) {
        return 1;
    }
    return Nullable1 != 0 || Nullable2 != 0 ? 2 : 0;
}

int CoalesceNullable(int Nullable1, int Nullable2) {
    // The reverse of GetNullable: one side that is never null is enough, because it supplies the
    // value when the other is null. 1 with 0 gives 0, 1 with 2 gives 1, 2 with 2 gives 2.
    if (Nullable1 == 0 || Nullable2 == 0) {
        return 0;
    }
    return Nullable1 == 1 || Nullable2 == 1 ? 1 : 2;
}

// Precision counts all digits, so precision 7 with scale 2 gives 5 integer and 2 decimal places.
void GetNumericPlaces(const DESCRIPTOR* Descriptor, DBCLEN* IntegerPlaces, int* DecimalPlaces) {
    *IntegerPlaces = Descriptor->precision - Descriptor->scale;
    *DecimalPlaces = Descriptor->scale;
}

int BitCompatibleType(int Type1, int Type2) {
    int width1 = BitWidth(Type1);
    int width2 = BitWidth(Type2);
    // One type outside the integer order is enough to fail, and 0 then stands for no common type.
    if (width1 == 0 || width2 == 0) {
        return 0;
    }
    // The wider type wins, whichever side it is on: BIT with SMALLINT gives SMALLINT.
    return width1 >= width2 ? Type1 : Type2;
}

bool IsSmallint(long Value) {
    // Takes a long so that the test can come before any narrowing: -32768 passes, 40000 does not.
    return Value >= SHRT_MIN && Value <= SHRT_MAX;
}

DESCRIPTOR CaseType(const DESCRIPTOR* X, const DESCRIPTOR* Y) {
    DESCRIPTOR merged = MergeCase(*X, *Y);
    // Character and binary results keep the longest value of either side:
    // a shorter column would cut it.
    if (IsCharacterOrBinary(merged.type) && IsCharacterOrBinary(X->type) &&
        IsCharacterOrBinary(Y->type)) {
        // The merged precision takes part too, so a default width chosen by MergeCase is never
        // reduced.
        merged.precision = std::max({merged.precision, X->precision, Y->precision});
    }
    merged.nullable = GetNullable(X->nullable, Y->nullable);
    // The flags are rebuilt from both sides because the merged descriptor may be a fresh one or a
    // copy of just one side. A set function on either side marks the result.
    merged.flags = static_cast<KSBYTE_T>((X->flags | Y->flags) & DM_DESC_SET_FUNCTION);
    // Needs both sides: one operand that depends on the row makes the whole result depend on it.
    if ((X->flags & Y->flags & DM_DESC_NOT_FROM_ROW) != 0) {
        merged.flags |= DM_DESC_NOT_FROM_ROW;
    }
    return merged;
}

DESCRIPTOR GetValueType(const DESCRIPTOR* Left, const DESCRIPTOR* Right) {
    // When either side is not numeric, the type stays that of a fresh descriptor and no message is
    // given here; rejecting the operands is left to the check functions.
    DESCRIPTOR result;
    bool left_number = IsNumericClass(Left->type);
    bool right_number = IsNumericClass(Right->type);
    if (left_number && right_number) {
        // Integers stay integers; a decimal, numeric, real, float or double
        // operand makes the value a double, and so it is described.
        result = IsIntegerClass(Left->type) && IsIntegerClass(Right->type)
                     ? MakeDescriptor(DM_DESC_INTEGER)
                     : MakeDescriptor(DM_DESC_DOUBLE);
    }
    result.nullable = GetNullable(Left->nullable, Right->nullable);
    // The same rule as in CaseType: a set function counts from either side, independence from the
    // row only from both.
    result.flags = static_cast<KSBYTE_T>((Left->flags | Right->flags) & DM_DESC_SET_FUNCTION);
    if ((Left->flags & Right->flags & DM_DESC_NOT_FROM_ROW) != 0) {
        result.flags |= DM_DESC_NOT_FROM_ROW;
    }
    return result;
}

bool CheckNumericType(DBCHANDLE hMsgQueue, const DESCRIPTOR* Descriptor) {
    if (Descriptor->type == DM_DESC_UNDEFINED || IsNumericClass(Descriptor->type)) {
        return true;
    }
    CompileError(hMsgQueue, kTypeMismatch);
    return false;
}

bool CheckDataTypes(DBCHANDLE hMsgQueue, const DESCRIPTOR* X, const DESCRIPTOR* Y) {
    int x = X->type;
    // DM_DESC_DATATYPE and DM_DESC_INTERVAL are let through only as X, so swapping the arguments
    // can change the answer.
    if (x == DM_DESC_UNDEFINED || x == DM_DESC_NULL || x == DM_DESC_DATATYPE ||
        x == DM_DESC_INTERVAL) {
        return true;
    }
    int y = Y->type;
    // The test against 0 matters: two types without a class would otherwise both give 0 and pass
    // as equal.
    if (y == DM_DESC_UNDEFINED || y == DM_DESC_NULL ||
        (TypeClass(x) != 0 && TypeClass(x) == TypeClass(y))) {
        return true;
    }
    CompileError(hMsgQueue, kTypeMismatch);
    return false;
}

bool CheckTypes(DBCHANDLE hMsgQueue, const DESCRIPTOR* X, const DESCRIPTOR* Y) {
    // Types come first, and a mismatch ends the check, so a failing pair gets one message, not
    // two.
    if (!CheckDataTypes(hMsgQueue, X, Y)) {
        return false;
    }
    // True when one side holds a set function and the other depends on the row. In SUM(A) = B the
    // sum has one value for the group while B changes from row to row. A side flagged
    // DM_DESC_NOT_FROM_ROW, or holding a set function itself, is accepted.
    auto lone_set_function = [](const DESCRIPTOR& with, const DESCRIPTOR& other) {
        return (with.flags & DM_DESC_SET_FUNCTION) != 0 &&
               (other.flags & (DM_DESC_SET_FUNCTION | DM_DESC_NOT_FROM_ROW)) == 0;
    };
    // Tested both ways round, since the set function may stand on either side.
    if (lone_set_function(*X, *Y) || lone_set_function(*Y, *X)) {
        CompileError(hMsgQueue, kAggregatePosition);
        return false;
    }
    return true;
}
