// The FROM lists of a statement: where each lies, its entries, and the
// names its tables are known by.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "harness/slt/sqltokens.h"

namespace ks::slt {

struct FromList {
    std::size_t from = 0;  // the FROM token
    std::size_t end = 0;   // the first token after the list
    // The entries' token ranges, apart by commas.
    std::vector<std::pair<std::size_t, std::size_t>> entries;
    // Every entry a table name with an optional correlation name.
    bool plain = true;
    // The tokens of the query this list belongs to (its subqueries too):
    // from its SELECT to the end of its SELECT block.
    std::size_t scope_begin = 0;
    std::size_t scope_end = 0;
    // The names its tables are known by: correlation names, else table names.
    std::vector<std::string> names;
};

std::vector<FromList> FromLists(const Tokens& tokens);

// Whether a name a table is known by in a query is used again for a table
// of one of its subqueries.
bool ReusesCorrelationName(const Tokens& tokens);

}  // namespace ks::slt
