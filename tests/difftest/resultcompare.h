// Query results compared as multisets of rows, and in order on the columns
// an ORDER BY sorts: numbers by value whatever their type, within a relative
// 1e-9.
#pragma once

#include <string>
#include <vector>

#include "tools/sqlshell/outcome.h"

namespace ks::difftest {

// The result as text: the error and its messages, or the rows.
std::string Listing(const sqlshell::Outcome& outcome);

// Empty when `a` and `b` hold the same rows (and the same sequence of values
// in `sorted`, result columns counted from 0); else what differs.
std::string Difference(const sqlshell::Outcome& a, const sqlshell::Outcome& b,
                       const std::vector<int>& sorted = {});

}  // namespace ks::difftest
