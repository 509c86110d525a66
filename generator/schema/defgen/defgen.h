// The window-free core of the COBOL-to-SQL generator: its work data source,
// the table-definition builder and the writers of the CREATE TABLE and
// DROP TABLE scripts and of the record-definition files.
#pragma once

#include "generator/repository/tlmdb.h"
#include "generator/schema/defgen/builder/builder.h"
#include "lib/base/containers/handle.h"

// Connects the work data source and creates its work tables
// (TLM_UNGENERATED_FIELDS, TLM_ATTRIBUTES); null on failure, the reasons in
// the queue.
PDBSCONNECTION_S DefGenOpenWorkDataSource(DBCHANDLE hMsgQueue);
// Drops the work tables and disconnects; a null connection does nothing.
DBCRETURN DefGenCloseWorkDataSource(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
// Runs the statement text (statements separated by ";") directly.
DBCRETURN DefGenExecuteScript(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                              const KSCHAR_T* Script);

// The writers append to an open stream; the schema name may be empty. A
// name that cannot be written safely is an error and its statement or line
// is left out.
DBCRETURN DefGenWriteCreateTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, KSHANDLE Stream,
                                 const KSCHAR_T* SchemaName, const KSCHAR_T* TableName);
DBCRETURN DefGenWriteDropTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, KSHANDLE Stream,
                               const KSCHAR_T* SchemaName, const KSCHAR_T* TableName);
DBCRETURN DefGenWriteRecordDefinition(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                      KSHANDLE Stream, const KSCHAR_T* SchemaName,
                                      const KSCHAR_T* TableName);

// The SQL type text of a column from the work data source's TYPES, with
// the substitutes of a type the target lacks; empty when none fits.
DBCRETURN DefGenSqlTypeText(DBCHANDLE hMsgQueue, const TLMDB_COLUMN_S* Column, KSCHAR_T* Output,
                            DBCLEN cOutputMax);
