// Temporary keyed tables of a query (file type 11, held in memory): their
// definitions, columns and keys with the attribute strings that create
// them, and the table trees the row fetcher reads a plan through.
#pragma once

#include <string>
#include <vector>

#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/compiler/setfunction.h"
#include "lib/sql/planner/tabletree.h"

namespace ks::sql::planner {

using compiler::Compile;

// Key component type of an SQL type. Every numeric type that is not an
// integer is held as a double in a temporary table and ordered by value.
const char* GetComponentType(int sqltype);

// A temporary table over the plan's columns (result and hidden), registered
// with the statement; its attributes hold "MaxRecLen" and "Type" only.
DMBASETABLE_S* CreateTempTable(const Compile& c, const DMQUERYPLAN_S* plan);
// The same over the given columns.
DMBASETABLE_S* CreateTempTable(const Compile& c, const std::vector<const RESULTCOLUMN*>& columns);
// Appends a column for `column` (number `sequence`) behind the last one.
PDSCOLUMN_S CreateTempTableColumn(const Compile& c, DSTABLE_S* table, const RESULTCOLUMN* column,
                                  int sequence);
// The record length of a temporary table: last column's offset + length.
DBCLEN TempRecordLength(const DSTABLE_S* table);

// Keys: each appended to the table's keys; the key number, 0 on failure.
// `keys` collects the key attribute texts in creation order.
// A key over the first `rowsize` bytes of the record, compared byte for
// byte, that allows equal rows and so is taken late by the file: the rows
// of DISTINCT, UNION and DISTINCT set functions are told apart in memory
// and written without a search of it, so it is built only when read by or
// searched.
int CreateRowKey(const Compile& c, DMBASETABLE_S* base, DBCLEN rowsize,
                 std::vector<std::string>& keys);
int CreateOrderKey(const Compile& c, DMBASETABLE_S* base, KSLIST order,
                   std::vector<std::string>& keys);
int CreateGroupKey(const Compile& c, DMBASETABLE_S* base, KSLIST group,
                   std::vector<std::string>& keys);
// Writes the table's attribute string: "MaxRecLen", "Type" and the keys.
void SetTempTableAttributes(const Compile& c, DMBASETABLE_S* base,
                            const std::vector<std::string>& keys);

// Writes the record length anew into the table's attribute string.
void ReplaceRecordLength(const Compile& c, DMBASETABLE_S* base);

// The column array of a plan and, when it has none, its table tree.
void CreateQueryResult(const Compile& c, DMQUERYPLAN_S* plan);
// The table tree of a plan from its join groups.
DMTABLE_S* CreateResultTable(const Compile& c, const DMQUERYPLAN_S* plan);

// The plan's column array: entry 0 empty, then every column.
void CreateQueryColumnArray(const Compile& c, DMQUERYPLAN_S* plan);
// A copy of the plan with its own state cell, ALL, no ORDER BY, no keys and
// no result yet: the start of a stage's dependent plan.
DMQUERYPLAN_S* CopyAsDependent(const Compile& c, const DMQUERYPLAN_S* plan);
// The plan reads `base` as its only table, by its order key.
void ReadThrough(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* base);
// The plan becomes the reader of a new table: no tables, conditions or set
// functions, one empty join group.
bool ClearForReading(const Compile& c, DMQUERYPLAN_S* plan);

// The group stage of a plan with GROUP BY or set functions, and a set
// function met after it.
void SetFunctionGroupTempTable(const Compile& c, DMQUERYPLAN_S* plan);
void AppendSetFunction(const Compile& c, DMQUERYPLAN_S* plan, RESULTFUNCTION* function);

// The DISTINCT and ORDER BY stage of a plan (and the reading plan of a UNION).
void DistinctOrderTempTable(const Compile& c, DMQUERYPLAN_S* plan);

}  // namespace ks::sql::planner
