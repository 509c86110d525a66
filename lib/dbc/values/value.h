// Operations on typed SQL values: copy, comparison, LIKE, arithmetic,
// rendering as text and bytes, conversion to scalars and records, and value
// collections (sets of distinct values).
//
// Every operation takes the caller's message queue first and registers its
// diagnostics there (native error 1). Operations returning DBCRETURN return
// the queue's code. Result values may be the same records as the operands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/base/containers/list.h"
#include "lib/base/memory/heap.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/dbc/messages/types.h"

// A copy of `Value` in `Heap` that owns its characters or bytes: a character
// value gets a NUL-terminated copy of all its characters, its length without
// trailing blanks and NULs, and `maxlength` that length plus 1; a binary value
// a copy of its bytes. Null when `Value` is null or memory runs out ("HY001").
PDBCVALUE DBCCopyValueS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DBCVALUE* Value);

// -1, 0 or 1 as the first value sorts before, equal to or after the second.
// NULL equals NULL and sorts below every other value; numbers compare across
// integer, decimal and double (integers and decimals exactly); text by DBCStrSortS (the collation,
// trailing blanks ignored, a total order); a date against a timestamp by the date alone, a time
// against a timestamp by the time alone; intervals field by field as stored. 100 when either value
// is of type 100 (nothing registered); -2 and "HY000" "Data type mismatch" for any other pair of
// types.
int DBCCompareS(DBCHANDLE hMsgQueue, const DBCVALUE* pValue1, const DBCVALUE* pValue2);

// SQL LIKE of character values: "%" any run, "_" one character, `Escape`
// (optional, one character) makes the next pattern character literal.
// Letters match regardless of case (cp1252); white space at the end of the
// expression is ignored. DBC_BOOL_TRUE or DBC_BOOL_FALSE; a NULL expression
// is FALSE; a NULL pattern or escape, or any value of type 100, UNKNOWN.
// Operands that are not character values ("Data type mismatch") or an escape
// that is not one character ("Invalid escape character "): "HY000" and
// UNKNOWN. Takes time proportional to the lengths' product at most.
DBCBOOL DBCLikeS(DBCHANDLE hMsgQueue, const DBCVALUE* Expression, const DBCVALUE* Pattern,
                 const DBCVALUE* Escape);
// The same on binary values, bytes compared exactly; a NULL expression is
// UNKNOWN.
DBCBOOL DBCBinaryLikeS(DBCHANDLE hMsgQueue, const DBCVALUE* Expression, const DBCVALUE* Pattern,
                       const DBCVALUE* Escape);

// Arithmetic. Integers wrap at 32 bits and divide toward zero; an integer
// with a double gives a double. A decimal added to, subtracted from or
// multiplied by a decimal or an integer gives the exact decimal ("22003"
// "Value out of range " and NULL beyond 64 bits); divided, a double. Intervals add to and subtract
// from intervals of the same kind; multiply and divide by numbers (a double cut toward zero to an
// integer); add to dates, times and timestamps by calendar arithmetic without time zones (January
// 31 plus one month is March 3, or March 2 in a leap year). A date minus a date is a DAY interval.
// Any other combination gives NULL without a message; an operand of type 100 gives type 100. A
// divisor that is zero (or a double divisor of an interval that cuts to zero): "22012" "Division by
// 0" and NULL.
void DBCAddS(DBCHANDLE hMsgQueue, const DBCVALUE* pValueLeft, const DBCVALUE* pValueRight,
             DBCVALUE* pValueResult);
void DBCSubtractS(DBCHANDLE hMsgQueue, const DBCVALUE* pValueLeft, const DBCVALUE* pValueRight,
                  DBCVALUE* pValueResult);
void DBCMultiplyS(DBCHANDLE hMsgQueue, const DBCVALUE* pValueLeft, const DBCVALUE* pValueRight,
                  DBCVALUE* pValueResult);
void DBCDivideS(DBCHANDLE hMsgQueue, const DBCVALUE* pValueLeft, const DBCVALUE* pValueRight,
                DBCVALUE* pValueResult);

// The value as NUL-terminated text in `Buffer` (cut with "01004" when it does
// not fit): integers in decimal, doubles as "%G", dates "yyyy-mm-dd", times
// "hh:mm:ss", timestamps "yyyy-mm-dd hh:mm:ss", booleans "TRUE", "FALSE",
// "UNKNOWN", binary data as hexadecimal, intervals by their borders with a
// leading "-" when negative and `Scale` digits of fraction after the seconds
// (none when `Scale` is 0). NULL or no value: "". Other types: "HY000" and
// `Buffer` unchanged.
DBCRETURN DBCGetValueTextDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, KSTCHAR_T* Buffer,
                               DBCLEN cBufferMax, int Scale);
// The value's bytes in `Buffer` (cut with "01004"), little-endian for
// numbers and records: integer 4 bytes, double 8, date and time 6, timestamp
// 16, interval 32. `cBuffer` (optional) receives the full length. NULL or no
// value: a single NUL, length 0.
DBCRETURN DBCGetValueBinaryDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, KSBYTE_T* Buffer,
                                 DBCLEN cBufferMax, DBCLEN* cBuffer);

// Conversions. NULL gives zero (an all-zero record); character values are
// parsed (DBCCharTo...S); a conversion that the type does not allow
// registers "HY000" "Data type mismatch" and leaves the output unchanged.
// Numbers from doubles are cut toward zero and held to 32 bits.
DBCRETURN DBCGetValueIntDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, int* Integer);
DBCRETURN DBCGetValueLongDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, std::int32_t* Long);
DBCRETURN DBCGetValueDoubleDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, double* Double);
DBCRETURN DBCGetValueDateDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, DBCDATE* Date);
DBCRETURN DBCGetValueTimeDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, DBCTIME* Time);
// A time takes the date of `Now` (zero when null).
DBCRETURN DBCGetValueTimestampDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value,
                                    const DBCTIMESTAMP* Now, DBCTIMESTAMP* Timestamp);
// Text is read by the borders already set in `Interval`.
DBCRETURN DBCGetValueIntervalDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value,
                                   DBCINTERVAL* Interval);

// A value collection in `Heap`: copies of the values inserted, searched for
// the first one that compares equal (or cannot be compared).
struct tagCOLLECTION_DATA {
    KSHEAP heap;
    KSLIST list;  // PDBCVALUE copies
};
using COLLECTION_DATA = tagCOLLECTION_DATA;
using PCOLLECTION_DATA = tagCOLLECTION_DATA*;

DBCHANDLE DBCCreateValueCollectionS(DBCHANDLE hMsgQueue, KSHEAP Heap);
DBCRETURN DBCDestroyValueCollectionS(DBCHANDLE hMsgQueue, DBCHANDLE hCollection);
PDBCVALUE DBCGetValueCollectionItemS(DBCHANDLE hMsgQueue, DBCHANDLE hCollection,
                                     const DBCVALUE* Value);
DBCRETURN DBCInsertValueCollectionItemS(DBCHANDLE hMsgQueue, DBCHANDLE hCollection,
                                        const DBCVALUE* Value);

namespace ks::dbc {

// Whether values of the type sort above NULL: DBCCompareS orders them.
bool IsOrderedType(int type);

// Releases a copy made by DBCCopyValueS: its characters or bytes, then the
// record.
void FreeValue(PDBCVALUE Value);
// DBCCopyValueS into a record of the caller's: `Copy` owns its characters or
// bytes (freed by FreeValueBytes); false when memory runs out ("HY001").
bool CopyValueInto(DBCHANDLE hMsgQueue, KSHEAP Heap, const DBCVALUE& Value, DBCVALUE& Copy);
void FreeValueBytes(DBCVALUE& Value);
// The bytes the copy of a character or binary value holds (a text's with
// the NUL after it); 0 for the other types, whose copy holds none.
std::size_t CopiedBytes(const DBCVALUE& Value);
// CopyValueInto with the characters or bytes placed at `Bytes`, which has
// room for CopiedBytes(Value) of them and stays the caller's to free.
void CopyValueAt(const DBCVALUE& Value, KSBYTE_T* Bytes, DBCVALUE& Copy);

}  // namespace ks::dbc
