// The compiler's messages, each "42000" with code -1.
#pragma once

#include "lib/dbc/messages/types.h"

namespace ks::sql::compiler {

// Keeps the compiler's fixed error texts in one place, next to the function that registers them.
inline constexpr const char* kTypeMismatch = "Type mismatch in an operation";
inline constexpr const char* kUndefinedType =
    "Undefined expression type, possibly caused by an invalid use of dynamic parameters";
// The two trailing blanks belong to the text, so an exact comparison must include them.
inline constexpr const char* kAggregatePosition =
    "An aggregate function (AVG, COUNT, MAX, MIN, SUM) is used in an invalid position  ";
inline constexpr const char* kNestedAggregate =
    "Nested aggregate functions (AVG, COUNT, MAX, MIN, SUM) not allowed";
// This text ends in two blanks, kTooManyArguments in one.
inline constexpr const char* kMissingArgument = "Missing argument in a scalar function  ";
inline constexpr const char* kTooManyArguments = "Too many arguments in a scalar function ";

// Registers `text` as "42000" with code -1.
void CompileError(DBCHANDLE hMsgQueue, const char* text);

}  // namespace ks::sql::compiler
