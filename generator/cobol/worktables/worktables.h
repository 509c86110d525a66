// The work data source and its six work tables: the objects the source
// catalog offers and those the user selected, the type names of the
// target, and the COBOL layout of the one object being generated (its
// columns, keys and key columns). Every operation takes the caller's queue
// first and returns the queue's code unless it answers a count; row
// iterations call their handler per row and stop at the end, on an error or
// when the handler returns 0, leaving no no-data code; single-row reads
// answer 100 (left in the queue) when no row is found.
#pragma once

#include <cstdint>

#include "generator/client/dbsclient.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// A new connection to the work data source, or null.
PDBSCONNECTION_S ConnectWorkDataSource(DBCHANDLE queue);
// Closes a connection of the work data source; null does nothing.
void CloseWorkConnection(PDBSCONNECTION_S connection);

// Connects and creates the six work tables; null (the connection closed,
// only the script's messages in `queue`) when the script fails.
PDBSCONNECTION_S OpenWorkDataSource(DBCHANDLE queue);
// Drops the six tables and disconnects.
DBCRETURN DropWorkTables(DBCHANDLE queue, PDBSCONNECTION_S work);

enum class WorkTable { kAvailableObjects, kSelectedObjects, kTypes, kColumns, kKeys };

DBCRETURN ClearWorkTable(DBCHANDLE queue, PDBSCONNECTION_S work, WorkTable table);
// Drops COMPONENTS and creates it again.
DBCRETURN ResetComponents(DBCHANDLE queue, PDBSCONNECTION_S work);

// The available objects not selected, by schema, name and type.
DBCRETURN ListAvailableObjects(DBCHANDLE queue, PDBSCONNECTION_S work,
                               const RowHandler<ObjectRow>& handler);
// Fills `row` from the object of its schema, name and type.
DBCRETURN ReadAvailableObject(DBCHANDLE queue, PDBSCONNECTION_S work, ObjectRow& row);
DBCRETURN InsertAvailableObject(DBCHANDLE queue, PDBSCONNECTION_S work, const ObjectRow& row);

// The selected objects by schema, name and type.
DBCRETURN ListSelectedObjects(DBCHANDLE queue, PDBSCONNECTION_S work,
                              const RowHandler<ObjectRow>& handler);
DBCRETURN InsertSelectedObject(DBCHANDLE queue, PDBSCONNECTION_S work, const ObjectRow& row);
DBCRETURN DeleteSelectedObject(DBCHANDLE queue, PDBSCONNECTION_S work, const ObjectRow& row);
// 0 when the count cannot be read.
std::int32_t CountSelectedObjects(DBCHANDLE queue, PDBSCONNECTION_S work);

// Fills `row` from the type of `odbc_type`.
DBCRETURN ReadType(DBCHANDLE queue, PDBSCONNECTION_S work, std::int32_t odbc_type, TypeRow& row);
DBCRETURN InsertType(DBCHANDLE queue, PDBSCONNECTION_S work, const TypeRow& row);

DBCRETURN ListColumns(DBCHANDLE queue, PDBSCONNECTION_S work,
                      const RowHandler<ColumnLayout>& handler);
// The columns of every key, in key and component order.
DBCRETURN ListKeyColumns(DBCHANDLE queue, PDBSCONNECTION_S work,
                         const RowHandler<ColumnLayout>& handler);
DBCRETURN InsertColumn(DBCHANDLE queue, PDBSCONNECTION_S work, const ColumnLayout& row);
// The record's length: the largest OFFSET + LENGTH, 0 without columns.
std::int32_t RecordLength(DBCHANDLE queue, PDBSCONNECTION_S work);

DBCRETURN ListKeys(DBCHANDLE queue, PDBSCONNECTION_S work, const RowHandler<KeyRow>& handler);
DBCRETURN InsertKey(DBCHANDLE queue, PDBSCONNECTION_S work, const KeyRow& row);

DBCRETURN ListComponents(DBCHANDLE queue, PDBSCONNECTION_S work, std::int32_t key_number,
                         const RowHandler<ComponentRow>& handler);
DBCRETURN InsertComponent(DBCHANDLE queue, PDBSCONNECTION_S work, const ComponentRow& row);

}  // namespace ks::cobolgen
