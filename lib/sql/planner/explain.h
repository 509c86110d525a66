// What a prepared statement will do, as lines a user reads: for each of its
// statements the tables in the order they are read, the key and the range
// each is read by (or that it is scanned), the temporary tables its rows
// pass; and, when asked, the listing of its compiled code.
//
// The tree has the form SQLite's shell gives EXPLAIN QUERY PLAN:
//
//   SELECT
//   |--SCAN C
//   `--SEARCH O USING KEY 2 (CUSTNO=?)
//
// Explaining plans the statement's tables as its first execution would, in
// the statement's heap; it reads no rows and changes no data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/statement.h"

namespace ks::sql::planner {

std::vector<std::string> ExplainPlans(DBCHANDLE queue, SQLSTATEMENT_S* statement);

// "=", "<", "<=", ">", ">=" of an access predicate's relation; "?" for one
// computed when the table is read.
std::string_view RelationSymbol(int relation);

// The code listing of the statement, one instruction a line.
std::vector<std::string> ExplainCode(const SQLSTATEMENT_S* statement);

}  // namespace ks::sql::planner
