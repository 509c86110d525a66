// The exports of repostore32 and the records that cross its boundary by
// layout: one definition for the library and every caller.
//
// Character fields hold NUL-terminated text, their sizes including the
// terminator; integers are 32-bit signed. Every export is exported under
// its plain name and, on Windows, the decorated name as well.
#pragma once

#include <cstddef>
#include <cstdint>

#include "generator/client/dbsclient.h"
#include "lib/dbc/messages/types.h"

// A source file (TLM_SOURCES).
struct tagTLMDB_SOURCE_FILE_S {
    KSCHAR_T FILE_NAME[256];
    KSCHAR_T SOURCE_FILE[1024];
};
using TLMDB_SOURCE_FILE_S = tagTLMDB_SOURCE_FILE_S;

// A record of a file description (TLM_FILES), also of its preferences.
struct tagTLMDB_FILE_S {
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    KSCHAR_T SCHEMA_NAME[256];
    KSCHAR_T TABLE_NAME[256];
    KSCHAR_T SOURCE_FILE[1024];
    KSCHAR_T SCHEMA_USAGE[100];
    KSCHAR_T PREFIX_TABLE_NAME[100];
};
using TLMDB_FILE_S = tagTLMDB_FILE_S;

// One field of a record (TLM_FILE_FIELDS), also of the field preferences.
struct tagTLMDB_FIELD_S {
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    std::int32_t SEQUENCE;
    KSCHAR_T FIELD_NAME[50];
    KSCHAR_T QUALIFIER[256];
    std::int32_t LEVEL;
    std::int32_t FIELD_ID;
    std::int32_t REDEFINES_ID;
    std::int32_t INDEX;
    KSCHAR_T INDEX_STRING[128];
    std::int32_t FILLER_INDEX;
    std::int32_t REDEFINITION_ID;
    KSCHAR_T COLUMN_NAME[256];
    std::int32_t GROUP;
    std::int32_t NATIVE_TYPE;
    std::int32_t OFFSET;
    std::int32_t SIZE;
    std::int32_t PRECISION;
    std::int32_t SCALE;
    std::int32_t SQL_TYPE;
    std::int32_t GENERATE;
};
using TLMDB_FIELD_S = tagTLMDB_FIELD_S;

struct tagTLMDB_REDEFINITION_S {
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    std::int32_t REDEFINITION_INDEX;
    std::int32_t SEQUENCE;
};
using TLMDB_REDEFINITION_S = tagTLMDB_REDEFINITION_S;

struct tagTLMDB_REDEFINITION_FIELD_S {
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    std::int32_t REDEFINITION_INDEX;
    std::int32_t SEQUENCE;
    std::int32_t ALTERNATIVE;
};
using TLMDB_REDEFINITION_FIELD_S = tagTLMDB_REDEFINITION_FIELD_S;

struct tagTLMDB_SELECTED_ALTERNATIVE_S {
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    std::int32_t REDEFINITION_INDEX;
    std::int32_t ALTERNATIVE;
};
using TLMDB_SELECTED_ALTERNATIVE_S = tagTLMDB_SELECTED_ALTERNATIVE_S;

// A key of a file descriptor (TLM_KEYS), also of the key preferences.
struct tagTLMDB_KEY_S {
    KSCHAR_T FILE_DESCRIPTOR[50];
    std::int32_t SEQUENCE;
    KSCHAR_T KEY_NAME[50];
    std::int32_t UNIQUE;
    KSCHAR_T INDEX_NAME[256];
};
using TLMDB_KEY_S = tagTLMDB_KEY_S;

struct tagTLMDB_KEY_FIELD_S {
    KSCHAR_T FILE_DESCRIPTOR[50];
    std::int32_t KEY_INDEX;
    std::int32_t SEQUENCE;
    KSCHAR_T RECORD[50];
    KSCHAR_T FIELD_NAME[50];
};
using TLMDB_KEY_FIELD_S = tagTLMDB_KEY_FIELD_S;

// A table of the SQL side (TLM_TABLES); columns and indexes begin with one.
struct tagTLMDB_TABLE_S {
    KSCHAR_T SCHEMA_NAME[256];
    KSCHAR_T TABLE_NAME[256];
};
using TLMDB_TABLE_S = tagTLMDB_TABLE_S;

struct tagTLMDB_COLUMN_S {
    KSCHAR_T SCHEMA_NAME[256];
    KSCHAR_T TABLE_NAME[256];
    KSCHAR_T COLUMN_NAME[256];
    std::int32_t SEQUENCE;
    std::int32_t SQL_TYPE;
    std::int32_t PRECISION;
    std::int32_t SCALE;
    std::int32_t NULLABLE;
};
using TLMDB_COLUMN_S = tagTLMDB_COLUMN_S;

struct tagTLMDB_INDEX_S {
    KSCHAR_T SCHEMA_NAME[256];
    KSCHAR_T TABLE_NAME[256];
    KSCHAR_T INDEX_NAME[256];
    KSCHAR_T COLUMN_NAME[256];
    std::int32_t NUMBER;
    std::int32_t SEQUENCE;
    std::int32_t UNIQUE;
};
using TLMDB_INDEX_S = tagTLMDB_INDEX_S;

// The SQL type given to fields of a native COBOL type (TLM_COLUMN_TYPES).
struct tagTLMDB_COLUMN_TYPE_S {
    std::int32_t NATIVE_TYPE;
    std::int32_t SQL_TYPE;
};
using TLMDB_COLUMN_TYPE_S = tagTLMDB_COLUMN_TYPE_S;

// An interface: a named group of tables tied to a file descriptor and a
// program (TLM_INTERFACES).
struct tagTLMDB_INTERFACE_S {
    KSCHAR_T INTERFACE_NAME[256];
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T PROGRAM_ID[50];
};
using TLMDB_INTERFACE_S = tagTLMDB_INTERFACE_S;

// A table of an interface (TLM_INTERFACE_TABLE_MAPPING).
struct tagTLMDB_INTERFACE_TABLE_MAPPING_S {
    KSCHAR_T INTERFACE_NAME[256];
    KSCHAR_T SCHEMA_NAME[256];
    KSCHAR_T TABLE_NAME[256];
    std::int32_t SEQUENCE;
};
using TLMDB_INTERFACE_TABLE_MAPPING_S = tagTLMDB_INTERFACE_TABLE_MAPPING_S;

// A column of an interface's table and the field it maps to
// (TLM_COLUMN_FIELD_MAPPING).
struct tagTLMDB_COLUMN_FIELD_MAPPING_S {
    KSCHAR_T INTERFACE_NAME[256];
    std::int32_t SEQUENCE;
    std::int32_t COLUMN_NUMBER;
    KSCHAR_T RECORD[50];
    std::int32_t FIELD_NUMBER;
};
using TLMDB_COLUMN_FIELD_MAPPING_S = tagTLMDB_COLUMN_FIELD_MAPPING_S;

// A chosen alternative of a redefinition (TLM_REDEFINITION_PREFERENCES);
// all five fields form the key.
struct tagTLMDB_REDEFINITION_PREFERENCE_S {
    KSCHAR_T FILE_DESCRIPTOR[50];
    KSCHAR_T RECORD[50];
    KSCHAR_T REDEFINITION_NAME[50];
    KSCHAR_T QUALIFIER[256];
    KSCHAR_T ALTERNATIVE_NAME[50];
};
using TLMDB_REDEFINITION_PREFERENCE_S = tagTLMDB_REDEFINITION_PREFERENCE_S;

// Called with each row of a select (laid out as the export's record) and
// the caller's value; non-zero asks for the next row.
using TLMDBROWPROC = int (*)(void* Row, void* UserValue);

static_assert(sizeof(TLMDB_SOURCE_FILE_S) == 1280);
static_assert(sizeof(TLMDB_FILE_S) == 1836 && offsetof(TLMDB_FILE_S, SOURCE_FILE) == 612 &&
              offsetof(TLMDB_FILE_S, PREFIX_TABLE_NAME) == 1736);
static_assert(sizeof(TLMDB_FIELD_S) == 852 && offsetof(TLMDB_FIELD_S, SEQUENCE) == 100 &&
              offsetof(TLMDB_FIELD_S, LEVEL) == 412 &&
              offsetof(TLMDB_FIELD_S, INDEX_STRING) == 428 &&
              offsetof(TLMDB_FIELD_S, COLUMN_NAME) == 564 &&
              offsetof(TLMDB_FIELD_S, GROUP) == 820 && offsetof(TLMDB_FIELD_S, GENERATE) == 848);
static_assert(sizeof(TLMDB_REDEFINITION_S) == 108);
static_assert(sizeof(TLMDB_REDEFINITION_FIELD_S) == 112);
static_assert(sizeof(TLMDB_SELECTED_ALTERNATIVE_S) == 108);
static_assert(sizeof(TLMDB_KEY_S) == 368 && offsetof(TLMDB_KEY_S, SEQUENCE) == 52 &&
              offsetof(TLMDB_KEY_S, UNIQUE) == 108 && offsetof(TLMDB_KEY_S, INDEX_NAME) == 112);
static_assert(sizeof(TLMDB_TABLE_S) == 512 && sizeof(TLMDB_COLUMN_TYPE_S) == 8);
static_assert(sizeof(TLMDB_INTERFACE_TABLE_MAPPING_S) == 772 &&
              offsetof(TLMDB_INTERFACE_TABLE_MAPPING_S, SEQUENCE) == 768);
static_assert(sizeof(TLMDB_COLUMN_FIELD_MAPPING_S) == 320 &&
              offsetof(TLMDB_COLUMN_FIELD_MAPPING_S, RECORD) == 264 &&
              offsetof(TLMDB_COLUMN_FIELD_MAPPING_S, FIELD_NUMBER) == 316);
static_assert(sizeof(TLMDB_REDEFINITION_PREFERENCE_S) == 456);
static_assert(sizeof(TLMDB_INTERFACE_S) == 356 && offsetof(TLMDB_INTERFACE_S, PROGRAM_ID) == 306);
static_assert(sizeof(TLMDB_COLUMN_S) == 788 && offsetof(TLMDB_COLUMN_S, SEQUENCE) == 768 &&
              offsetof(TLMDB_COLUMN_S, NULLABLE) == 784);
static_assert(sizeof(TLMDB_INDEX_S) == 1036 && offsetof(TLMDB_INDEX_S, NUMBER) == 1024);
static_assert(sizeof(TLMDB_KEY_FIELD_S) == 160 && offsetof(TLMDB_KEY_FIELD_S, RECORD) == 60);

extern "C" {

// Catalog: creates the tables the connection's database lacks, with their
// keys and unique indexes as the database takes them; drops 23 of them.
KS_EXPORT DBCRETURN TLMDBCreateCatalog(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBDropCatalog(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);

// Connection: from the current user's registry key
// "SOFTWARE\KESTRUM\Tallowmere\Database", or from the override string.
KS_EXPORT PDBSCONNECTION_S TLMDBConnect(DBCHANDLE hMsgQueue);
KS_EXPORT DBCRETURN TLMDBDisconnect(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBSetConnectString(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnectString,
                                          DBCLEN cConnectString);

// Attributes (TLM_ATTRIBUTES): 1 when the attribute exists, its value
// (empty when missing) copied into `Value` when given; values longer than
// the column's 254 characters are cut with "01004".
KS_EXPORT std::int32_t TLMDBGetAttributeValue(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                              const KSCHAR_T* Attribute, KSCHAR_T* Value,
                                              DBCLEN cValueMax);
KS_EXPORT DBCRETURN TLMDBSetAttributeValue(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                           const KSCHAR_T* Attribute, const KSCHAR_T* Value,
                                           DBCLEN cValue);
// Fills `Binding` for a character parameter: an empty value of a column
// that takes no NULL (`Nullable` 0) as one blank, else as given.
KS_EXPORT void TLMDBSetCharParameter(KSCHAR_T* Value, DBCLEN cValue, std::int32_t Nullable,
                                     PDBSBINDING_S Binding);

// Files (TLM_FILES): a file descriptor's records. Counts give 0 when
// nothing could be read; TLMDBSelectFile leaves the record as it was and
// returns 100 when there is none.
KS_EXPORT DBCRETURN TLMDBSelectAllFiles(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                        TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT std::int32_t TLMDBGetFilesCount(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBSelectFileDescriptors(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                               TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectRecords(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                       const KSCHAR_T* FileDescriptor, TLMDBROWPROC RowProc,
                                       void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectAvailableFiles(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                              TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectSelectedFiles(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                             TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT std::int32_t TLMDBGetSelectedFilesCount(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBSelectFile(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                    TLMDB_FILE_S* File);
KS_EXPORT DBCRETURN TLMDBInsertFile(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                    const TLMDB_FILE_S* File);
KS_EXPORT DBCRETURN TLMDBUpdateFile(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                    const TLMDB_FILE_S* File);
// Deletes the record with its fields, redefinitions and selections; the
// descriptor's keys go with its last record.
KS_EXPORT DBCRETURN TLMDBDeleteFile(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                    const TLMDB_FILE_S* File);

// Fields of a record (TLM_FILE_FIELDS). TLMDBSelectFields takes any record
// that begins with the descriptor and record name (a TLMDB_FILE_S); its
// rows carry both. TLMDBDeleteFields deletes the fields, redefinitions and
// selected alternatives of every record of a descriptor.
KS_EXPORT DBCRETURN TLMDBSelectField(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     TLMDB_FIELD_S* Field);
KS_EXPORT DBCRETURN TLMDBSelectFieldFromColumnName(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                   TLMDB_FIELD_S* Field);
KS_EXPORT DBCRETURN TLMDBSelectFields(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                      const void* Record, TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBInsertField(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     const TLMDB_FIELD_S* Field);
KS_EXPORT DBCRETURN TLMDBUpdateField(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     const TLMDB_FIELD_S* Field);
KS_EXPORT DBCRETURN TLMDBDeleteFields(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                      const KSCHAR_T* FileDescriptor);

// Keys of a file descriptor (TLM_KEYS) and their fields (TLM_KEY_FIELDS).
KS_EXPORT DBCRETURN TLMDBSelectKey(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                   TLMDB_KEY_S* Key);
KS_EXPORT DBCRETURN TLMDBSelectKeys(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                    const KSCHAR_T* FileDescriptor, TLMDBROWPROC RowProc,
                                    void* UserValue);
KS_EXPORT DBCRETURN TLMDBInsertKey(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                   const TLMDB_KEY_S* Key);
KS_EXPORT DBCRETURN TLMDBUpdateKey(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                   const TLMDB_KEY_S* Key);
KS_EXPORT DBCRETURN TLMDBDeleteKeys(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                    const KSCHAR_T* FileDescriptor);
KS_EXPORT DBCRETURN TLMDBInsertKeyField(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                        const TLMDB_KEY_FIELD_S* KeyField);

// Redefinitions of a record and their fields, and the alternatives
// selected for generation. TLMDBSelectRedefinitions takes any record that
// begins with the descriptor and record name.
KS_EXPORT DBCRETURN TLMDBSelectRedefinitions(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                             const void* Record, TLMDBROWPROC RowProc,
                                             void* UserValue);
KS_EXPORT DBCRETURN TLMDBInsertRedefinition(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                            const TLMDB_REDEFINITION_S* Redefinition);
// Sets the SEQUENCE of the redefinition REDEFINITION_INDEX of the record.
KS_EXPORT DBCRETURN TLMDBUpdateRedefinition(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                            const TLMDB_REDEFINITION_S* Redefinition);
KS_EXPORT DBCRETURN TLMDBInsertRedefinitionField(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                 const TLMDB_REDEFINITION_FIELD_S* Field);
KS_EXPORT DBCRETURN
TLMDBDeleteSelectedAlternatives(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                const TLMDB_SELECTED_ALTERNATIVE_S* Alternative);
KS_EXPORT DBCRETURN TLMDBInsertSelectedAlternative(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                   const TLMDB_SELECTED_ALTERNATIVE_S* Alternative);

// Source files, all, not selected and selected; rows TLMDB_SOURCE_FILE_S.
KS_EXPORT DBCRETURN TLMDBSelectAllSourceFiles(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                              TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectAvailableSourceFiles(DBCHANDLE hMsgQueue,
                                                    PDBSCONNECTION_S Connection,
                                                    TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectSelectedSourceFiles(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                   TLMDBROWPROC RowProc, void* UserValue);

// The records selected for generation; the single-record forms take any
// record that begins with the descriptor and record name.
KS_EXPORT DBCRETURN TLMDBInsertDefinitionFile(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                              const void* Record);
KS_EXPORT DBCRETURN TLMDBInsertAllDefinitionFiles(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBDeleteDefinitionFile(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                              const void* Record);
KS_EXPORT DBCRETURN TLMDBDeleteAllDefinitionFiles(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);

// Tables of the SQL side (TLM_TABLES) and their selection for generation
// (TLM_SELECTED_TABLES). Selects deliver a blank schema name as empty.
KS_EXPORT DBCRETURN TLMDBSelectTables(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                      TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectAvailableTables(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                               TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectSelectedTables(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                              TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT std::int32_t TLMDBGetSelectedTablesCount(DBCHANDLE hMsgQueue,
                                                   PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBSelectTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     TLMDB_TABLE_S* Table);
KS_EXPORT DBCRETURN TLMDBInsertTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     const TLMDB_TABLE_S* Table);
// Renames the table with its columns, indexes, mappings and selection.
KS_EXPORT DBCRETURN TLMDBRenameTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     const TLMDB_TABLE_S* OldTable, const TLMDB_TABLE_S* NewTable);
// Deletes the table with its columns, indexes, mappings and selection.
KS_EXPORT DBCRETURN TLMDBDeleteTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     const TLMDB_TABLE_S* Table);

// The tables selected for generation. TLMDBInsertSelectedTablesAll adds
// every table without emptying the selection first (a table already
// selected makes it fail on the key); TLMDBUpdateSelectedTable renames a
// selected table from the old to the new name.
KS_EXPORT DBCRETURN TLMDBSelectSelectedTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                             TLMDB_TABLE_S* Table);
KS_EXPORT DBCRETURN TLMDBInsertSelectedTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                             const TLMDB_TABLE_S* Table);
KS_EXPORT DBCRETURN TLMDBInsertSelectedTablesAll(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBDeleteSelectedTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                             const TLMDB_TABLE_S* Table);
KS_EXPORT DBCRETURN TLMDBDeleteSelectedTablesAll(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBUpdateSelectedTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                             const TLMDB_TABLE_S* OldTable,
                                             const TLMDB_TABLE_S* NewTable);

// Columns and indexes of a table; the exports that name a table take any
// record that begins with a TLMDB_TABLE_S. TLMDBGetIndexCount gives the
// highest index number, 0 without indexes.
KS_EXPORT DBCRETURN TLMDBSelectColumns(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                       const void* Table, TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectColumn(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                      TLMDB_COLUMN_S* Column);
KS_EXPORT DBCRETURN TLMDBInsertColumn(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                      const TLMDB_COLUMN_S* Column);
KS_EXPORT DBCRETURN TLMDBDeleteColumns(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                       const void* Table);
KS_EXPORT DBCRETURN TLMDBSelectIndexes(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                       const void* Table, TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBInsertIndex(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                     const TLMDB_INDEX_S* Index);
KS_EXPORT DBCRETURN TLMDBDeleteIndexes(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                       const void* Table);
KS_EXPORT std::int32_t TLMDBGetIndexCount(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                          const void* Table);

// Interfaces and their selection for generation. TLMDBDeleteInterface
// removes the interface with its table and column-field mappings and its
// selection; TLMDBInsertSelectedInterfacesAll selects exactly every
// interface.
KS_EXPORT DBCRETURN TLMDBSelectInterfaces(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                          TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectAvailableInterfaces(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                   TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectSelectedInterfaces(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                  TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT std::int32_t TLMDBGetSelectedInterfacesCount(DBCHANDLE hMsgQueue,
                                                       PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBSelectInterface(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                         TLMDB_INTERFACE_S* Interface);
KS_EXPORT DBCRETURN TLMDBInsertInterface(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                         const TLMDB_INTERFACE_S* Interface);
KS_EXPORT DBCRETURN TLMDBUpdateInterface(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                         const TLMDB_INTERFACE_S* Interface);
KS_EXPORT DBCRETURN TLMDBDeleteInterface(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                         const KSCHAR_T* InterfaceName);
KS_EXPORT DBCRETURN TLMDBInsertSelectedInterface(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                 const KSCHAR_T* InterfaceName);
KS_EXPORT DBCRETURN TLMDBInsertSelectedInterfacesAll(DBCHANDLE hMsgQueue,
                                                     PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBDeleteSelectedInterface(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                 const KSCHAR_T* InterfaceName);
KS_EXPORT DBCRETURN TLMDBDeleteSelectedInterfacesAll(DBCHANDLE hMsgQueue,
                                                     PDBSCONNECTION_S Connection);

// The tables of interfaces and the fields their columns map to.
// TLMDBDeleteInterfaceTable removes a table from an interface with its
// column-field mappings; TLMDBDeleteColumnFieldMappings removes those of
// the mapping named by interface, schema and table.
KS_EXPORT DBCRETURN TLMDBSelectInterfaceTableMappings(DBCHANDLE hMsgQueue,
                                                      PDBSCONNECTION_S Connection,
                                                      const KSCHAR_T* InterfaceName,
                                                      TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT std::int32_t TLMDBGetSelectedTableMappingsCount(DBCHANDLE hMsgQueue,
                                                          PDBSCONNECTION_S Connection);
KS_EXPORT DBCRETURN TLMDBSelectInterfaceTableMapping(DBCHANDLE hMsgQueue,
                                                     PDBSCONNECTION_S Connection,
                                                     TLMDB_INTERFACE_TABLE_MAPPING_S* Mapping);
KS_EXPORT std::int32_t TLMDBGetMaxInterfaceTableMappingSequence(DBCHANDLE hMsgQueue,
                                                                PDBSCONNECTION_S Connection,
                                                                const KSCHAR_T* InterfaceName);
KS_EXPORT DBCRETURN
TLMDBInsertInterfaceTableMapping(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                 const TLMDB_INTERFACE_TABLE_MAPPING_S* Mapping);
KS_EXPORT DBCRETURN
TLMDBUpdateInterfaceTableMapping(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                 const TLMDB_INTERFACE_TABLE_MAPPING_S* Mapping);
KS_EXPORT DBCRETURN TLMDBDeleteInterfaceTable(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                              const KSCHAR_T* InterfaceName,
                                              const TLMDB_TABLE_S* Table);
KS_EXPORT DBCRETURN TLMDBInsertColumnFieldMapping(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                  const TLMDB_COLUMN_FIELD_MAPPING_S* Mapping);
KS_EXPORT DBCRETURN TLMDBDeleteColumnFieldMappings(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                   const TLMDB_INTERFACE_TABLE_MAPPING_S* Mapping);

// Preferences: what the user chose for a record, a field, a key or a
// redefinition, kept for later imports. The gets leave the record as it
// was and 100 in the queue when there is none; the sets insert or update.
// A field named FILLER (trailing blanks ignored) is told apart by its
// filler index, any other by its name. TLMDBGetRedefinitionPreferences
// answers 1 when the choice was made, else 0.
KS_EXPORT DBCRETURN TLMDBGetFilePreferences(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                            TLMDB_FILE_S* File);
KS_EXPORT DBCRETURN TLMDBSetFilePreferences(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                            const TLMDB_FILE_S* File);
KS_EXPORT DBCRETURN TLMDBGetFieldPreferences(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                             TLMDB_FIELD_S* Field);
KS_EXPORT DBCRETURN TLMDBSetFieldPreferences(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                             const TLMDB_FIELD_S* Field);
KS_EXPORT DBCRETURN TLMDBGetKeyPreferences(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                           TLMDB_KEY_S* Key);
KS_EXPORT DBCRETURN TLMDBSetKeyPreferences(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                           const TLMDB_KEY_S* Key);
KS_EXPORT std::int32_t TLMDBGetRedefinitionPreferences(
    DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
    const TLMDB_REDEFINITION_PREFERENCE_S* Preference);
KS_EXPORT DBCRETURN
TLMDBSetRedefinitionPreferences(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                const TLMDB_REDEFINITION_PREFERENCE_S* Preference);
KS_EXPORT DBCRETURN
TLMDBDeleteRedefinitionPreferences(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                   const TLMDB_REDEFINITION_PREFERENCE_S* Preference);

// Column types: TLMDBSetColumnType inserts the type when it has no row and
// updates it otherwise.
KS_EXPORT DBCRETURN TLMDBSelectColumnTypes(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                           TLMDBROWPROC RowProc, void* UserValue);
KS_EXPORT DBCRETURN TLMDBSelectColumnType(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                          TLMDB_COLUMN_TYPE_S* ColumnType);
KS_EXPORT DBCRETURN TLMDBInsertColumnType(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                          const TLMDB_COLUMN_TYPE_S* ColumnType);
KS_EXPORT DBCRETURN TLMDBUpdateColumnType(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                          const TLMDB_COLUMN_TYPE_S* ColumnType);
KS_EXPORT DBCRETURN TLMDBDeleteColumnType(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                          const TLMDB_COLUMN_TYPE_S* ColumnType);
KS_EXPORT DBCRETURN TLMDBSetColumnType(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                       const TLMDB_COLUMN_TYPE_S* ColumnType);

}  // extern "C"
