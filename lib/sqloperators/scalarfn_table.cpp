// The rows of the scalar functions.
#include "lib/sqloperators/scalarfn_table.h"

#include <cstddef>

#include "lib/dbc/sqllexer/keywords.h"
#include "lib/sqloperators/scalarfn_call.h"

namespace ks::sql {

namespace {

using R = FunctionResult;
using L = TextLength;
using S = FunctionSyntax;

// Describes the scalar functions in one table and finds its rows by function code, by keyword
// token or by name. The indexes over the table are computed at compile time, so lookups need no
// initialisation at run time and a contradictory table does not build. A row leads from the token
// the parser has read to the function that computes the result, which gets the row's code to tell
// its operations apart. These short names are sets of permitted argument types and keep the rows
// readable.
constexpr int C = kArgChar;
constexpr int I = kArgInteger;
constexpr int N = kArgNumber;
constexpr int IB = kArgInteger | kArgBinary;
// The sets are joined bits, so one argument position can admit several types; the text form is
// admitted beside the date and time types.
constexpr int DT = kArgChar | kArgDate | kArgTimestamp;
constexpr int TT = kArgChar | kArgTime | kArgTimestamp;
constexpr int DTT = kArgChar | kArgDate | kArgTime | kArgTimestamp;

// One entry point serves a whole family of functions and switches on the code, so a new code needs
// both a row here and a case there. The string family, for one, sets no result for a code it has
// no case for.
constexpr auto* kDateTime = &scalar::DateTimeFunction;
constexpr auto* kInterval = &scalar::IntervalFunction;
constexpr auto* kString = &scalar::StringFunction;
constexpr auto* kSearch = &scalar::SearchFunction;
constexpr auto* kBit = &scalar::BitFunction;
constexpr auto* kNumeric = &scalar::NumericFunction;
constexpr auto* kConvert = &scalar::ConvertFunction;

// A row gives the name, the keyword token or 0, the function code, the least and greatest number
// of arguments, their types in order, the result type and the entry point, then how the text
// length is found and how the call is written. LOCATE, with 2 and 3, has an optional start.
// TIMESTAMPADD counts its interval as an argument here, although the function that computes it
// does not. The order matters only between rows of the same keyword, where the first one wins.
constexpr FunctionDef kFunctions[] = {
    {"CURRENT_DATE", DBC_KW_CURRENT_DATE, kFnCurrentDate, 0, 0, {}, R::kDate, kDateTime,
     L::kNone, S::kList, false},
    {"CURRENT_TIME", DBC_KW_CURRENT_TIME, kFnCurrentTime, 0, 1, {N}, R::kTime, kDateTime,
     L::kNone, S::kOptionalParentheses, false},
    {"CURRENT_TIMESTAMP", DBC_KW_CURRENT_TIMESTAMP, kFnCurrentTimestamp, 0, 1, {N},
     R::kTimestamp, kDateTime, L::kNone, S::kOptionalParentheses, false},
    {"NOW", DBC_KW_NOW, kFnNow, 0, 0, {}, R::kTimestamp, kDateTime},
    {"CURDATE", DBC_KW_CURDATE, kFnCurDate, 0, 0, {}, R::kDate, kDateTime},
    {"DAYNAME", DBC_KW_DAYNAME, kFnDayName, 1, 1, {DT}, R::kText, kDateTime, L::kFixed},
    {"DAYOFMONTH", DBC_KW_DAYOFMONTH, kFnDayOfMonth, 1, 1, {DT}, R::kInteger, kDateTime},
    {"DAYOFWEEK", DBC_KW_DAYOFWEEK, kFnDayOfWeek, 1, 1, {DT}, R::kInteger, kDateTime},
    {"DAYOFYEAR", DBC_KW_DAYOFYEAR, kFnDayOfYear, 1, 1, {DT}, R::kInteger, kDateTime},
    {"MONTH", DBC_KW_MONTH, kFnMonth, 1, 1, {DT}, R::kInteger, kDateTime},
    {"MONTHNAME", DBC_KW_MONTHNAME, kFnMonthName, 1, 1, {DT}, R::kText, kDateTime, L::kFixed},
    {"QUARTER", DBC_KW_QUARTER, kFnQuarter, 1, 1, {DT}, R::kInteger, kDateTime},
    {"WEEK", DBC_KW_WEEK, kFnWeek, 1, 1, {DT}, R::kInteger, kDateTime},
    {"YEAR", DBC_KW_YEAR, kFnYear, 1, 1, {DT}, R::kInteger, kDateTime},
    {"CURTIME", DBC_KW_CURTIME, kFnCurTime, 0, 0, {}, R::kTime, kDateTime},
    {"HOUR", DBC_KW_HOUR, kFnHour, 1, 1, {TT}, R::kInteger, kDateTime},
    {"MINUTE", DBC_KW_MINUTE, kFnMinute, 1, 1, {TT}, R::kInteger, kDateTime},
    {"SECOND", DBC_KW_SECOND, kFnSecond, 1, 1, {TT}, R::kInteger, kDateTime},
    {"TIMESTAMPADD", DBC_KW_TIMESTAMPADD, kFnTimestampAdd, 3, 3, {kArgInterval, N, DTT},
     R::kTimestamp, kInterval, L::kNone, S::kIntervalFirst},
    {"TIMESTAMPDIFF", DBC_KW_TIMESTAMPDIFF, kFnTimestampDiff, 3, 3, {kArgInterval, DTT, DTT},
     R::kInteger, kInterval, L::kNone, S::kIntervalFirst},
    {"ASCII", DBC_KW_ASCII, kFnAscii, 1, 1, {C}, R::kInteger, kString},
    {"BIT_LENGTH", DBC_KW_BIT_LENGTH, kFnBitLength, 1, 1, {C}, R::kInteger, kString},
    {"CHAR", DBC_KW_CHAR, kFnChar, 1, 1, {N}, R::kText, kString, L::kFixed},
    {"CHAR_LENGTH", DBC_KW_CHAR_LENGTH, kFnCharLength, 1, 1, {C}, R::kInteger, kString},
    {"CONCAT", DBC_KW_CONCAT, kFnConcat, 2, 2, {C, C}, R::kText, kString, L::kSum},
    {"INSERT", DBC_KW_INSERT, kFnInsert, 4, 4, {C, N, N, C}, R::kText, kString, L::kSum,
     S::kList, false},
    {"LCASE", DBC_KW_LCASE, kFnLcase, 1, 1, {C}, R::kText, kString, L::kFirst},
    {"LEFT", DBC_KW_LEFT, kFnLeft, 2, 2, {C, N}, R::kText, kString, L::kFirst},
    {"LENGTH", DBC_KW_LENGTH, kFnLength, 1, 1, {C}, R::kInteger, kString},
    {"LOCATE", DBC_KW_LOCATE, kFnLocate, 2, 3, {C, C, N}, R::kInteger, kSearch, L::kNone,
     S::kList, false, true},
    {"LTRIM", DBC_KW_LTRIM, kFnLtrim, 1, 1, {C}, R::kText, kString, L::kFirst},
    {"OCTET_LENGTH", DBC_KW_OCTET_LENGTH, kFnOctetLength, 1, 1, {C}, R::kInteger, kString},
    {"POSITION", DBC_KW_POSITION, kFnPosition, 2, 2, {C, C}, R::kInteger, kSearch, L::kNone,
     S::kInForm, true, true},
    {"REPEAT", DBC_KW_REPEAT, kFnRepeat, 2, 2, {C, N}, R::kText, kString, L::kFixed},
    {"REPLACE", DBC_KW_REPLACE, kFnReplace, 3, 3, {C, C, C}, R::kText, kSearch, L::kFixed,
     S::kList, false},
    {"RIGHT", DBC_KW_RIGHT, kFnRight, 2, 2, {C, N}, R::kText, kString, L::kFirst},
    {"RTRIM", DBC_KW_RTRIM, kFnRtrim, 1, 1, {C}, R::kText, kString, L::kFirst},
    {"SPACE", DBC_KW_SPACE, kFnSpace, 1, 1, {N}, R::kText, kString, L::kFixed},
    {"SUBSTRING", DBC_KW_SUBSTRING, kFnSubstring, 3, 3, {C, N, N}, R::kText, kString,
     L::kFirst},
    {"UCASE", DBC_KW_UCASE, kFnUcase, 1, 1, {C}, R::kText, kString, L::kFirst},
    {"BIT_AND", DBC_KW_BIT_AND, kFnBitAnd, 2, 2, {IB, IB}, R::kBitwise, kBit},
    {"BIT_OR", DBC_KW_BIT_OR, kFnBitOr, 2, 2, {IB, IB}, R::kBitwise, kBit},
    {"BIT_XOR", DBC_KW_BIT_XOR, kFnBitXor, 2, 2, {IB, IB}, R::kBitwise, kBit},
    {"BIT_NOT", DBC_KW_BIT_NOT, kFnBitNot, 1, 1, {IB}, R::kSameAsFirst, kBit},
    {"ABS", DBC_KW_ABS, kFnAbs, 1, 1, {N}, R::kDouble, kNumeric},
    {"ACOS", DBC_KW_ACOS, kFnAcos, 1, 1, {N}, R::kDouble, kNumeric},
    {"ASIN", DBC_KW_ASIN, kFnAsin, 1, 1, {N}, R::kDouble, kNumeric},
    {"ATAN", DBC_KW_ATAN, kFnAtan, 1, 1, {N}, R::kDouble, kNumeric},
    {"ATAN2", DBC_KW_ATAN2, kFnAtan2, 2, 2, {N, N}, R::kDouble, kNumeric},
    {"CEILING", DBC_KW_CEILING, kFnCeiling, 1, 1, {N}, R::kDouble, kNumeric},
    {"COS", DBC_KW_COS, kFnCos, 1, 1, {N}, R::kDouble, kNumeric},
    {"COT", DBC_KW_COT, kFnCot, 1, 1, {N}, R::kDouble, kNumeric},
    {"DEGREES", DBC_KW_DEGREES, kFnDegrees, 1, 1, {N}, R::kDouble, kNumeric},
    {"EXP", DBC_KW_EXP, kFnExp, 1, 1, {N}, R::kDouble, kNumeric},
    {"FLOOR", DBC_KW_FLOOR, kFnFloor, 1, 1, {N}, R::kDouble, kNumeric},
    {"LOG", DBC_KW_LOG, kFnLog, 1, 1, {N}, R::kDouble, kNumeric},
    {"LOG10", DBC_KW_LOG10, kFnLog10, 1, 1, {N}, R::kDouble, kNumeric},
    {"MOD", DBC_KW_MOD, kFnMod, 2, 2, {I, I}, R::kInteger, kNumeric},
    {"PI", DBC_KW_PI, kFnPi, 0, 0, {}, R::kDouble, kNumeric},
    {"POWER", DBC_KW_POWER, kFnPower, 2, 2, {N, I}, R::kDouble, kNumeric},
    {"RADIANS", DBC_KW_RADIANS, kFnRadians, 1, 1, {N}, R::kDouble, kNumeric},
    {"RAND", DBC_KW_RAND, kFnRand, 0, 1, {I}, R::kDouble, kNumeric, L::kNone, S::kList, false},
    {"ROUND", DBC_KW_ROUND, kFnRound, 2, 2, {N, I}, R::kDouble, kNumeric},
    {"SIGN", DBC_KW_SIGN, kFnSign, 1, 1, {N}, R::kInteger, kNumeric},
    {"SIN", DBC_KW_SIN, kFnSin, 1, 1, {N}, R::kDouble, kNumeric},
    {"SQRT", DBC_KW_SQRT, kFnSqrt, 1, 1, {N}, R::kDouble, kNumeric},
    {"TAN", DBC_KW_TAN, kFnTan, 1, 1, {N}, R::kDouble, kNumeric},
    {"TRUNCATE", DBC_KW_TRUNCATE, kFnTruncate, 2, 2, {N, I}, R::kDouble, kNumeric},
    {"CONVERT", DBC_KW_CONVERT, kFnConvert, 2, 2, {kArgAny, kArgDataType}, R::kConvert,
     kConvert, L::kNone, S::kDataTypeSecond},
    {"AS_CHAR", 0, kFnAsChar, 1, 1, {kArgBinary}, R::kText, kConvert, L::kFixed, S::kList,
     false},
    {"OCCURRENCES", 0, kFnOccurrences, 2, 2, {C, C}, R::kInteger, kSearch, L::kNone,
     S::kInForm, false, true},
};

// The row index of each code, -1 for none.
constexpr int kLastCode = kFnOccurrences;
// Lets FindFunction go from code to row in one step. Being constexpr, it also checks the table: a
// repeated code reaches the throw, and a code above kLastCode reads past the array, and neither is
// allowed in a constant expression. A new highest code therefore means changing kLastCode too.
constexpr auto kIndex = [] {
    std::array<int, kLastCode + 1> index{};
    // Without this fill, codes that have no row would point to row 0, CURRENT_DATE.
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(kFunctions); ++i) {
        int& row = index[static_cast<std::size_t>(kFunctions[i].code)];
        if (row != -1) {
            throw "two rows of one code";  // stops the compilation
        }
        row = static_cast<int>(i);
    }
    return index;
}();

// The first row of each keyword token type (below kKeywordLimit), -1 for
// none: the parser asks for every name it reads.
constexpr int kKeywordLimit = 256;
// Works like the index by code, but here several rows may share a keyword, so a repeat is no
// error.
constexpr auto kByKeyword = [] {
    std::array<int, kKeywordLimit> index{};
    index.fill(-1);
    // Runs from the last row to the first, so the earliest row of a keyword is written last and
    // stays. The decrement within the condition lets the unsigned counter reach 0 and stop.
    for (std::size_t i = std::size(kFunctions); i-- > 0;) {
        const int keyword = kFunctions[i].keyword;
        // Tested before the keyword is used as an index. A token type that outgrows the array
        // stops the build, and kKeywordLimit must then be raised.
        if (keyword < 0 || keyword >= kKeywordLimit) {
            throw "a keyword beyond the index";  // stops the compilation
        }
        // Rows with keyword 0 have no token of their own and are found through kByName instead.
        if (keyword != 0) {
            index[static_cast<std::size_t>(keyword)] = static_cast<int>(i);
        }
    }
    return index;
}();

// The rows named by an identifier rather than a keyword.
constexpr std::size_t kNamedRows = [] {
    // Counted in a pass of its own because the size of the array below must be a constant; the two
    // rows with keyword 0, AS_CHAR and OCCURRENCES, give 2.
    std::size_t count = 0;
    for (const FunctionDef& def : kFunctions) {
        count += def.keyword == 0 ? 1 : 0;
    }
    return count;
}();
// Keeps pointers into kFunctions, which lasts as long as the program, so they never dangle. The
// test must match that of kNamedRows, or rows would be left out or written past the end.
constexpr auto kByName = [] {
    std::array<const FunctionDef*, kNamedRows> rows{};
    std::size_t next = 0;
    for (const FunctionDef& def : kFunctions) {
        if (def.keyword == 0) {
            rows[next++] = &def;
        }
    }
    return rows;
}();

}  // namespace

// A view of the static table in row order; nothing is copied and it stays valid for the life of
// the program.
std::span<const FunctionDef> ScalarFunctions() {
    return kFunctions;
}

// Null for a code outside the index as well as for one within it that has no row, so callers can
// pass any integer.
const FunctionDef* FindFunction(int code) {
    if (code < 0 || code > kLastCode) {
        return nullptr;
    }
    const int row = kIndex[static_cast<std::size_t>(code)];
    return row < 0 ? nullptr : &kFunctions[row];
}

// A keyword is looked up by its token alone and `identifier` is ignored; only an identifier token
// is compared by name. Null means that the token names no scalar function.
const FunctionDef* FindFunctionByToken(int keyword, std::string_view identifier) {
    if (keyword != DBC_TOKEN_IDENTIFIER) {
        // Zero is excluded because it marks rows without a keyword, and tokens beyond the index
        // belong to no row.
        const int row = keyword > 0 && keyword < kKeywordLimit
                            ? kByKeyword[static_cast<std::size_t>(keyword)]
                            : -1;
        return row < 0 ? nullptr : &kFunctions[row];
    }
    // A linear search is enough for so few rows. The comparison is exact, so the identifier has to
    // arrive in capitals as in the table.
    for (const FunctionDef* def : kByName) {
        if (def->name == identifier) {
            return def;
        }
    }
    return nullptr;
}

// The index of the argument that is a word of the syntax rather than a value, the interval of
// TIMESTAMPADD and TIMESTAMPDIFF or the data type of CONVERT, and -1 when all are values. The
// interval functions get theirs through the selector of the call and number the other arguments
// without it.
int SelectorArgument(const FunctionDef& def) {
    switch (def.syntax) {
        case FunctionSyntax::kIntervalFirst:
            return 0;
        case FunctionSyntax::kDataTypeSecond:
            return 1;
        default:
            return -1;
    }
}

}  // namespace ks::sql
