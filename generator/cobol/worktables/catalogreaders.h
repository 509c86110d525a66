// Readers of the source and target catalogs: the objects the source offers
// into AVAILABLE_OBJECTS, a table's columns and indexes to a row handler,
// and the target's type names into TYPES. An empty catalog, schema, name
// or type argument stands for all.
#pragma once

#include <string_view>

#include "generator/client/dbsclient.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// Refills AVAILABLE_OBJECTS from the source's table list under the
// filters, on a work connection of its own.
DBCRETURN LoadAvailableObjects(DBCHANDLE queue, PDBSCONNECTION_S source, std::string_view catalog,
                               std::string_view schema, std::string_view name,
                               std::string_view type);

// The columns of one table, in the catalog's order.
DBCRETURN ReadSourceColumns(DBCHANDLE queue, PDBSCONNECTION_S source, std::string_view catalog,
                            std::string_view schema, std::string_view table,
                            const RowHandler<SourceColumn>& handler);

// Whether `object`, of which the source listed `columns` columns, has any;
// one without (dropped since it was picked, or not readable) is an error
// naming it in `queue` (unless the queue holds an error, the reason read
// already): nothing can be written for it.
bool ColumnsFound(DBCHANDLE queue, const ObjectRow& object, std::size_t columns);

// The statistics rows of one table: the table's own (TYPE 0, which
// handlers ignore), then those of the primary key, then those of the other
// unique indexes, then the others, each group in the driver's order. The
// primary key is the index over the columns the driver names as the
// primary key (SQLPrimaryKeys), its rows marked `primary`; where the
// driver names none, none is, and the first unique index comes first. So
// the first index is the key of every writer: the file's RECORD KEY, the
// script's PRIMARY KEY, the key of the sample statements.
DBCRETURN ReadSourceIndexes(DBCHANDLE queue, PDBSCONNECTION_S source, std::string_view catalog,
                            std::string_view schema, std::string_view table,
                            const RowHandler<SourceIndex>& handler);

// Refills TYPES, on a work connection of its own: the target's types in
// its order, an auto-increment variant only where the type has no other
// row; without a target (null) the built-in list of 21 types.
DBCRETURN LoadTargetTypes(DBCHANDLE queue, PDBSCONNECTION_S target);

}  // namespace ks::cobolgen
