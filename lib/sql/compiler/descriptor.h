// Compile-time types of expressions: the descriptor every compiled
// expression yields, its codes and their SQL, argument, native and length
// counterparts, and the rules that check and merge two types.
#pragma once

#include "lib/dbc/messages/types.h"

struct SQLSTATEMENT_S;
struct DMEXPRESSION_S;

// Compile-time type of an expression.
struct DESCRIPTOR {
    int type = 0;          // DM_DESC_*
    DBCLEN precision = 0;  // the length of character and binary types
    int scale = 0;
    int nullable = 2;  // 0 no nulls, 1 nullable, 2 unknown
    KSBYTE_T flags = 0;
};

// Descriptor type codes.
constexpr int DM_DESC_UNDEFINED = 0;  // a dynamic parameter not yet typed
constexpr int DM_DESC_NULL = 1;
constexpr int DM_DESC_BINARY = 2;
constexpr int DM_DESC_BIT = 3;
constexpr int DM_DESC_CHAR = 4;
constexpr int DM_DESC_DATE = 5;
constexpr int DM_DESC_DECIMAL = 6;
constexpr int DM_DESC_DOUBLE = 7;
constexpr int DM_DESC_FLOAT = 8;
constexpr int DM_DESC_INTEGER = 9;
constexpr int DM_DESC_NUMERIC = 10;
constexpr int DM_DESC_REAL = 11;
constexpr int DM_DESC_SMALLINT = 12;
constexpr int DM_DESC_TIME = 13;
constexpr int DM_DESC_TIMESTAMP = 14;
constexpr int DM_DESC_TINYINT = 15;
constexpr int DM_DESC_TYPE_DATE = 16;
constexpr int DM_DESC_TYPE_TIME = 17;
constexpr int DM_DESC_TYPE_TIMESTAMP = 18;
constexpr int DM_DESC_VARBINARY = 19;
constexpr int DM_DESC_VARCHAR = 20;
constexpr int DM_DESC_LONGVARBINARY = 21;
constexpr int DM_DESC_LONGVARCHAR = 22;
constexpr int DM_DESC_DATATYPE = 23;  // data type keyword (argument of CONVERT)
constexpr int DM_DESC_INTERVAL = 24;  // interval keyword (TIMESTAMPADD, TIMESTAMPDIFF)

// Descriptor flags.
constexpr KSBYTE_T DM_DESC_SET_FUNCTION = 0x40;  // contains a set function
constexpr KSBYTE_T DM_DESC_NOT_FROM_ROW = 0x20;  // literal, NULL, USER, typed parameter

// ---- codes ----

int GetDescriptorSqlType(const DESCRIPTOR* Descriptor);
// Argument-type bit of the scalar-function masks.
int GetDescriptorArgumentType(const DESCRIPTOR* Descriptor);
// Native type code of a temporary-table column.
int GetDescriptorNativeType(const DESCRIPTOR* Descriptor);
// Bytes of the value in a result row.
DBCLEN GetColumnValueLength(const DESCRIPTOR* Descriptor);
// The code of an SQL type (0 for any other); the rest of the record stays.
void SetDescriptorDataType(DESCRIPTOR* Descriptor, int SqlType);
// A column's descriptor from its SQL type, precision, scale and nullable.
DESCRIPTOR GetColumnType(int SqlType, DBCLEN Precision, int Scale, int Nullable);

namespace ks::sql::compiler {

// A new descriptor of the code with its default precision (real 7, float
// 15, double 15, bit 1, tinyint 3, smallint 5, integer 10; `precision` for
// the others), nullable 2.
DESCRIPTOR MakeDescriptor(int type, DBCLEN precision = 0);
// The null descriptor: type 1, nullable 1, flag 0x20.
DESCRIPTOR NullDescriptor();
// Character and binary codes (binary, char, varbinary, varchar and the long
// forms): the class that compares with itself.
bool IsCharacterOrBinary(int type);

}  // namespace ks::sql::compiler

// ---- rules ----

// 1 when either is 1, else 2 when either is not 0, else 0.
int GetNullable(int Nullable1, int Nullable2);
// 0 when either is 0, else 1 when either is 1, else 2.
int CoalesceNullable(int Nullable1, int Nullable2);
// Integer places (precision - scale) and decimal places (scale) of a type.
void GetNumericPlaces(const DESCRIPTOR* Descriptor, DBCLEN* IntegerPlaces, int* DecimalPlaces);
// The wider of two bit-compatible codes (bit, tinyint, smallint, integer),
// else 0.
int BitCompatibleType(int Type1, int Type2);
// Whether a literal integer fits in 16 bits.
bool IsSmallint(long Value);
// The merged type of two CASE results (or COALESCE arguments).
DESCRIPTOR CaseType(const DESCRIPTOR* X, const DESCRIPTOR* Y);
// The result type of an arithmetic operation on two numeric operands.
DESCRIPTOR GetValueType(const DESCRIPTOR* Left, const DESCRIPTOR* Right);

// The checks register "42000" messages with code -1 and return false.
// Numeric (codes 0, 3, 6 to 12, 15), else "Type mismatch in an operation".
bool CheckNumericType(DBCHANDLE hMsgQueue, const DESCRIPTOR* Descriptor);
// Y undefined, null or of X's class.
bool CheckDataTypes(DBCHANDLE hMsgQueue, const DESCRIPTOR* X, const DESCRIPTOR* Y);
// CheckDataTypes, then a set function on one side only (the other neither
// having one nor flag 0x20).
bool CheckTypes(DBCHANDLE hMsgQueue, const DESCRIPTOR* X, const DESCRIPTOR* Y);

// When `Expression` is a dynamic parameter: gives its SQLPARAM in the
// statement's parameter table (made when missing) the SQL type, precision,
// scale and nullable of `Descriptor`. Anything else is left alone.
void SetMarkerType(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement, const DMEXPRESSION_S* Expression,
                   const DESCRIPTOR* Descriptor);
