// Result values as test scripts write them: integers, reals with three
// decimals, texts with "NULL" and "(empty)", in the script's sort order, and
// the hash line of a long result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/sqlshell/logicscript.h"
#include "tools/sqlshell/outcome.h"

namespace ks::sqlshell {

// One value under the column type `type` (I, R or T).
std::string ScriptValue(const Cell& cell, char type);

// Every value of the rows, row by row, ordered as `sort` says: rowsort
// orders the rows, valuesort every value on its own.
std::vector<std::string> ScriptValues(const std::vector<Row>& rows, std::string_view types,
                                      SortMode sort);

// "N values hashing to <md5 of every value and a newline>".
std::string HashLine(const std::vector<std::string>& values);

// Whether a line has the form of a hash line.
bool IsHashLine(std::string_view line);

}  // namespace ks::sqlshell
