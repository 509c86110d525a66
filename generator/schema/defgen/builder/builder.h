// The table-definition builder: for one selected table it finds the file
// description the table stands for, derives its columns and indexes in the
// work tables COLUMNS and INDEXES of the work data source, and stores the
// table, its columns and indexes, the interface and the mapping of every
// column to its field in the repository.
//
// Every step takes the caller's queue first and answers the queue's code.
// Each statement and each connection to the work data source is judged by
// its own result on a queue of the step's own, whose messages then join the
// caller's: an error an earlier step left behind never keeps a later step
// from running or the work tables from being dropped.
#pragma once

#include "generator/repository/tlmdb.h"

// Builds the definition of one selected table. A table that no file
// description stands for is an error and changes nothing; a null table name
// does nothing.
DBCRETURN DefGenBuildTableDefinition(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     const KSCHAR_T* SchemaName, const KSCHAR_T* TableName);

namespace ks::defgen {
// Builds the definition of one selected table as DefGenBuildTableDefinition
// does, looking its file description up once; a table that none stands for
// gives false, with nothing stored and nothing in the queue.
bool BuildDescribedTableDefinition(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* schema,
                                   const char* table);
}  // namespace ks::defgen

// The first file record (by file descriptor and record) whose effective
// schema and table names are the record's SCHEMA_NAME and TABLE_NAME: its
// descriptor, record, source file, schema usage and table-name prefixing
// fill the record. 100 in the queue when there is none; the record is
// changed only when one is found.
DBCRETURN DefGenFindFileDescription(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                    TLMDB_FILE_S* File);
// Creates COLUMNS and INDEXES, dropping first what an earlier build left.
DBCRETURN DefGenCreateColumnWorkTables(DBCHANDLE hMsgQueue);
// Replaces the rows of TLM_UNGENERATED_FIELDS of every file record of the
// table with the fields that lie in an alternative not selected.
DBCRETURN DefGenCollectUngeneratedFields(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                         const TLMDB_FILE_S* File);
// Fills COLUMNS from the generated fields of the table's file records, by
// descriptor, record and field order; fields not generated and later fields
// of a name already taken are left out.
DBCRETURN DefGenDeriveColumns(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                              const KSCHAR_T* SchemaName, const KSCHAR_T* TableName);
// Fills INDEXES from the keys of the file descriptor: per key, every column
// that lies wholly within the bytes of one of its key fields, once, in key
// field and field order.
DBCRETURN DefGenDeriveIndexes(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                              const TLMDB_FILE_S* File);
// The interface of the file descriptor, made when missing.
DBCRETURN DefGenStoreInterface(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                               const TLMDB_FILE_S* File);
// The mapping of the interface to the table, made when missing.
DBCRETURN DefGenStoreInterfaceTableMapping(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                           const TLMDB_FILE_S* File);
// The table, made when missing; an existing one loses its columns, indexes
// and column-field mappings.
DBCRETURN DefGenStoreTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                           const TLMDB_FILE_S* File);
// The columns of COLUMNS, numbered by offset from 1, each with its field.
DBCRETURN DefGenStoreColumns(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                             const TLMDB_FILE_S* File);
// The indexes of INDEXES, named after their keys.
DBCRETURN DefGenStoreIndexes(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                             const TLMDB_FILE_S* File);
// Drops COLUMNS and INDEXES.
DBCRETURN DefGenDropColumnWorkTables(DBCHANDLE hMsgQueue);
