// Table definitions from CREATE TABLE statements: the columns laid out one
// after the other in statement order, the key clauses as keys IDX0, IDX1, ...
// and, for file types whose keys must be contiguous byte ranges, the columns
// reordered so that each key's columns are adjacent.
#pragma once

#include "lib/datasrc/tables/dstable.h"
#include "lib/sqlparser/parsetree.h"

// A new definition of the CREATE TABLE `Tree`, or null when it is none or an
// error was registered (the definition is then freed). A FILENAME that is
// absolute or climbs out with ".." is refused.
PDSTABLE_S DSGetTableFromParseTreeS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, int FileType,
                                    DBCBOOL Protected, const SQL_PARSE_TREE_S* Tree);
// Appends the "Keys={...}" text of the table's keys to `Attributes`;
// nothing for no table.
DBCRETURN DSSetTableKeyAttributesS(DBCHANDLE hMsgQueue, const DSTABLE_S* Table,
                                   KSTCHAR_T* Attributes, DBCLEN cAttributesMax);
