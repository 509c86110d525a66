// The scalar functions of the SQL dialect: the ODBC sets for strings,
// numbers, dates and times, the bit operations, CONVERT, AS_CHAR and
// OCCURRENCES.
//
// Rules common to all of them:
// - The result starts undefined (type 100). An argument of a type that a
//   function does not handle, or an undefined argument, leaves it undefined
//   (a comparison with it is UNKNOWN and rejects the row).
// - Null in gives null out, except CHAR_LENGTH and BIT_LENGTH of null (0),
//   LOCATE, POSITION and OCCURRENCES (0 for a null or non-character
//   argument), REPLACE with a null search or replacement text (the text
//   unchanged), CONVERT and AS_CHAR (null).
// - A value out of a function's range ("HY000" "Expression outside valid
//   range"): an argument outside its domain, a result that is not a finite
//   number or does not fit a 32-bit integer, a text longer than
//   kMaxResultLength. The result stays undefined.
// - String positions and counts are clamped to the string: a start below 1
//   starts at 1 (SUBSTRING counts the positions before 1 in its length), a
//   negative count gives an empty text.
// - Text results are new texts in the result's own buffer (from the heap
//   passed in), or views into an argument (LEFT, RIGHT, SUBSTRING, LTRIM,
//   RTRIM, AS_CHAR, REPLACE without a change), valid as long as it.
#pragma once

#include <span>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::sql {

// Function codes, as the parser assigns them.
enum ScalarFunction : int {
    kFnCurrentDate = 1,
    kFnCurrentTime = 2,
    kFnCurrentTimestamp = 3,
    kFnNow = 4,
    kFnCurDate = 5,
    kFnDayName = 6,
    kFnDayOfMonth = 7,
    kFnDayOfWeek = 8,
    kFnDayOfYear = 9,
    kFnMonth = 10,
    kFnMonthName = 11,
    kFnQuarter = 12,
    kFnWeek = 13,
    kFnYear = 14,
    kFnCurTime = 15,
    kFnHour = 16,
    kFnMinute = 17,
    kFnSecond = 18,
    kFnTimestampAdd = 19,
    kFnTimestampDiff = 20,
    kFnAscii = 30,
    kFnBitLength = 31,
    kFnChar = 32,
    kFnCharLength = 33,
    kFnConcat = 34,
    kFnInsert = 35,
    kFnLcase = 36,
    kFnLeft = 37,
    kFnLength = 38,
    kFnLocate = 39,
    kFnLtrim = 40,
    kFnOctetLength = 41,
    kFnPosition = 42,
    kFnRepeat = 43,
    kFnReplace = 44,
    kFnRight = 45,
    kFnRtrim = 46,
    kFnSpace = 47,
    kFnSubstring = 48,
    kFnUcase = 49,
    kFnBitAnd = 50,
    kFnBitOr = 51,
    kFnBitXor = 52,
    kFnBitNot = 53,
    kFnAbs = 54,
    kFnAcos = 55,
    kFnAsin = 56,
    kFnAtan = 57,
    kFnAtan2 = 58,
    kFnCeiling = 59,
    kFnCos = 60,
    kFnCot = 61,
    kFnDegrees = 62,
    kFnExp = 63,
    kFnFloor = 64,
    kFnLog = 65,
    kFnLog10 = 66,
    kFnMod = 67,
    kFnPi = 68,
    kFnPower = 69,
    kFnRadians = 70,
    kFnRand = 71,
    kFnRound = 72,
    kFnSign = 73,
    kFnSin = 74,
    kFnSqrt = 75,
    kFnTan = 76,
    kFnTruncate = 77,
    kFnConvert = 99,
    kFnAsChar = 100,
    kFnOccurrences = 101,
};

// Interval codes of TIMESTAMPADD and TIMESTAMPDIFF.
enum TimestampInterval : int {
    kTsiFracSecond = 1,
    kTsiSecond = 2,
    kTsiMinute = 3,
    kTsiHour = 4,
    kTsiDay = 5,
    kTsiWeek = 6,
    kTsiMonth = 7,
    kTsiQuarter = 8,
    kTsiYear = 9,
};

// Target codes of CONVERT.
enum ConvertTarget : int {
    kToBinary = 1,
    kToBit = 2,
    kToChar = 3,
    kToDate = 4,
    kToDecimal = 5,
    kToDouble = 6,
    kToFloat = 7,
    kToInteger = 8,
    kToNumeric = 9,
    kToReal = 10,
    kToSmallint = 11,
    kToTime = 12,
    kToTimestamp = 13,
    kToTinyint = 14,
    kToTypeDate = 15,
    kToTypeTime = 16,
    kToTypeTimestamp = 17,
    kToVarbinary = 18,
    kToVarchar = 19,
    kToLongvarbinary = 20,
    kToLongvarchar = 21,
};

// Fills `result` with the function `code` of `args` (in the order written).
// `selector` is the interval code of TIMESTAMPADD and TIMESTAMPDIFF and the
// target code of CONVERT (not among `args`); `now` is the execution's
// timestamp, which every date and time function of one execution reads.
// Returns the queue's code.
DBCRETURN Function(DBCHANDLE hMsgQueue, KSHEAP heap, int code, const DBCTIMESTAMP* now,
                   int selector, std::span<const DBCVALUE* const> args, DBCVALUE* result);

// The 1-based position of the first occurrence of `value2` in `value1`; 0
// when either is not a character value, either is empty, `value2` is the
// longer or it does not occur.
DBCLEN PositionFunction(const DBCVALUE* value1, const DBCVALUE* value2);

}  // namespace ks::sql
