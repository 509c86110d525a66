// The data dictionary of a local data source: its catalog, a set of system
// tables whose layout comes from a layout script, and the table definitions
// stored as rows of those tables.
//
// Every operation takes the caller's queue first and, unless it returns
// something else, returns the queue's code. A catalog handle is the record
// DSOpenCatalogLocalS gives; it is used by one caller at a time and ends
// with DSCloseCatalogLocalS. Catalog attributes are an attribute string
// ("Qualifier=dir;FileType=Micro Focus;Layout=Version5;...").
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/datasrc/tables/dsschema.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"

// Catalogs.
DBCRETURN DSCreateCatalogLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Attributes,
                                DBCLEN cAttributes);
// The open catalog, or null.
DBCHANDLE DSOpenCatalogLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Attributes, DBCLEN cAttributes);
DBCRETURN DSCloseCatalogLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog);
DBCRETURN DSDropCatalogLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Attributes, DBCLEN cAttributes);
// Points the SYSTABLES rows of the system tables at their files in the
// catalog's current directory.
DBCRETURN DSUpdateCatalogLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog);
// A definition of its own (free with DSFreeTableS) of the system table
// `TableName` of the catalog `Catalog` describes, or null.
PDSTABLE_S DSGetSysTableDefinitionLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Catalog,
                                         DBCLEN cCatalog, const KSTCHAR_T* TableName,
                                         DBCLEN cTableName);

// Data files of tables. Creating names the file when the table has none.
DBCRETURN DSCreateTableFileLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table);
DBCRETURN DSDropTableFileLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table);
// The record count of the table's file; 0 for a null catalog or table.
long DSNumTableRowsLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table);
// Holds the definition against the file it names, which must exist: its
// type, record length and keys. Keys the definition lacks are taken from the
// file where it tells their place, and the keys are put in the file's order;
// a definition that contradicts the file is refused ("HY000").
DBCRETURN DSDescribeTableFileLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table);

// 1 when `Grantee` may use the table in `Mode` ("Select", "Insert",
// "Update", "Delete"), else 0.
int DSVerifyTableModeLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                            DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                            const KSTCHAR_T* Grantee, DBCLEN cGrantee, const KSTCHAR_T* Mode,
                            DBCLEN cMode);

// Schemas. Creating draws the schema's SCHEMA_ID and stores it in `Schema`.
DBCRETURN DSCreateSchemaLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDS_SCHEMA_S Schema);
DBCRETURN DSDropSchemaLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDS_SCHEMA_S Schema);
// The schema record in `Heap`, or null when there is no such schema.
PDS_SCHEMA_S DSLoadSchemaLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, KSHEAP Heap,
                                const KSTCHAR_T* SchemaName, DBCLEN cSchemaName);

// Table definitions in the system tables. `Attributes` of the create are
// the table options ("ReadOnly=Yes;..."); the load returns them. Generated
// constraint names are stored in `Table`.
DBCRETURN DSCreateTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table,
                                        const KSTCHAR_T* Attributes, DBCLEN cAttributes);
// A new definition (free with DSFreeTableS), or null.
PDSTABLE_S DSLoadTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       const KSTCHAR_T* Schema, DBCLEN cSchema,
                                       const KSTCHAR_T* Table, DBCLEN cTable, KSTCHAR_T* Attributes,
                                       DBCLEN cAttributesMax);
// The same definition for a holder that only reads it: the one the catalog
// keeps, shared (DSShareTableS), where it keeps one; DSFreeTableS releases it.
PDSTABLE_S DSShareTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                        const KSTCHAR_T* Schema, DBCLEN cSchema,
                                        const KSTCHAR_T* Table, DBCLEN cTable,
                                        KSTCHAR_T* Attributes, DBCLEN cAttributesMax);
DBCRETURN DSDropTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                      const KSTCHAR_T* Schema, DBCLEN cSchema,
                                      const KSTCHAR_T* Table, DBCLEN cTable);

// Reorganisation: definitions brought in line with the attributes of their
// existing data files.
DBCRETURN DSReorgTableDefinitionLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       const KSTCHAR_T* Schema, DBCLEN cSchema,
                                       const KSTCHAR_T* Name, DBCLEN cName);
DBCRETURN DSReorgTableDefinitionsLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog);
