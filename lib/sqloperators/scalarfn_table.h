// The scalar functions, one row each: the name the parser knows, the code
// the compiler emits, the arguments and result the type rules check and
// describe, and the family that computes it. Adding a function is adding its
// row (and its case in the family).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "lib/sqloperators/scalarfn.h"

namespace ks::sql {

namespace scalar {
class Call;
}

// The types an argument may have, as bits of the compiler's argument classes.
enum ArgumentType : int {
    kArgChar = 0x01,
    kArgInteger = 0x02,
    kArgDouble = 0x04,
    kArgDate = 0x08,
    kArgTime = 0x10,
    kArgTimestamp = 0x20,
    kArgBinary = 0x40,
    kArgDataType = 0x80,   // an SQL_... data type name (CONVERT)
    kArgInterval = 0x100,  // an SQL_TSI_... interval name (TIMESTAMPADD, TIMESTAMPDIFF)
    kArgNumber = kArgInteger | kArgDouble,
    kArgAny = 0x7f,
};

// The type of the result.
enum class FunctionResult : std::uint8_t {
    kInteger,
    kDouble,
    kText,
    kDate,
    kTime,
    kTimestamp,
    kBitwise,      // the wider of two bit-compatible arguments
    kSameAsFirst,  // the first argument's type
    kConvert,      // the type the data type name gives
};

// How long a text result is: 254, or longer where its arguments are
// (the first, or all character arguments together).
enum class TextLength : std::uint8_t { kNone, kFixed, kFirst, kSum };

// What the parser reads between the parentheses besides a list of values.
enum class FunctionSyntax : std::uint8_t {
    kList,
    kOptionalParentheses,  // CURRENT_TIME, CURRENT_TIMESTAMP
    kIntervalFirst,        // the first argument an interval name
    kDataTypeSecond,       // the second argument a data type name
    kInForm,               // value IN value
};

using FunctionFamily = void (*)(const scalar::Call& call, int code);

struct FunctionDef {
    std::string_view name;
    int keyword;  // the lexer's token; 0 where the name is an identifier
    ScalarFunction code;
    std::uint8_t minimum;
    std::uint8_t maximum;
    std::array<int, 4> arguments;  // ArgumentType bits of each argument
    FunctionResult result;
    FunctionFamily family;
    TextLength text = TextLength::kNone;
    FunctionSyntax syntax = FunctionSyntax::kList;
    // Whether a key may be positioned on its value: not where two
    // evaluations may differ or the key cannot use it.
    bool keyable = true;
    // Whether an undefined argument gives 0 (the position searches) rather
    // than an undefined result.
    bool zero_when_undefined = false;
};

std::span<const FunctionDef> ScalarFunctions();

// The row of a code; null for a code no row has.
const FunctionDef* FindFunction(int code);

// The row the parser finds for a token: a keyword's by its token type, an
// identifier's by its name.
const FunctionDef* FindFunctionByToken(int keyword, std::string_view identifier);

// The argument that is a name rather than a value (interval or data type),
// or -1.
int SelectorArgument(const FunctionDef& def);

}  // namespace ks::sql
