// The data-source facade: every caller reaches a data source through it. A
// location is either in process (the catalog code runs here) or a
// data-source server of the product family reached over the transport, and
// every operation has the same arguments and results in both cases. On a
// server each operation is one request of the "DataSource" service; the
// server's messages come back as a message-queue image into the caller's
// queue.
//
// Calling order: DSConnectS, any number of DSOpenCatalogS ... DSCloseCatalogS
// pairs with their catalog operations, then DSDisconnectS. A location and a
// catalog belong to the process that made them, and one location carries
// one operation at a time. Lengths (c...) may be DBC_NTS. Operations that
// return DBCRETURN return the caller's queue's code; a null location or
// catalog sends nothing and returns null, 0 or that code.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/datasrc/tables/dsschema.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"

// Location types.
constexpr int DS_LOCATION_LOCAL = 0;
constexpr int DS_LOCATION_REMOTE = 1;

// The record behind a location handle (the handle is its address).
struct DSLOCATIONDATA {
    int handleid;           // id of the handle table "DataSourceLocationHandle"
    DBCHANDLE handle;       // this record's slot in it
    int type;               // DS_LOCATION_*
    DBCHANDLE henv;         // transport environment (remote)
    DBCHANDLE hconnect;     // transport connection (remote)
    DBCHANDLE hcodetable;   // the location's code table, or null (remote)
    long protocol_version;  // what the server announced (remote)
};

// Longest catalog handle name a server may give, with its NUL.
constexpr int DS_CATALOG_NAME_MAX = 32;

// The record behind a catalog handle (the handle is its address).
struct DSCATALOGDATA {
    int handleid;  // id of the handle table "DataSourceCatalogHandle"
    DBCHANDLE handle;
    DSLOCATIONDATA* location;
    DBCHANDLE hcatalog;                      // in process: the open catalog
    KSTCHAR_T catalog[DS_CATALOG_NAME_MAX];  // remote: the server's name for it
};

// The location named `Location` (empty or blank: in process; otherwise the
// section of "kestrum.ini" that names its server); `Attributes` are those
// of the transport environment ("ConnectionPooling=No"). Null on failure;
// a server below protocol version 2 gives "The server version is not
// compatible.".
DBCHANDLE DSConnectS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Location, DBCLEN cLocation,
                     const KSTCHAR_T* Attributes, DBCLEN cAttributes);
DBCRETURN DSDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation);

// On a location, without an open catalog.
PDSTABLE_S DSGetSysTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation,
                                    const KSTCHAR_T* Catalog, DBCLEN cCatalog,
                                    const KSTCHAR_T* Table, DBCLEN cTable);
DBCRETURN DSCreateCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Attributes,
                           DBCLEN cAttributes);
DBCRETURN DSDropCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Attributes,
                         DBCLEN cAttributes);
// The catalog handle, or null.
DBCHANDLE DSOpenCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Attributes,
                         DBCLEN cAttributes);
// Frees the catalog handle also when the server cannot be told.
DBCRETURN DSCloseCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog);
DBCRETURN DSUpdateCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog);

// Table definitions. A returned definition is the caller's (DSFreeTableS).
// The load stores the table's attribute string in `Attributes`; one that
// does not fit is cut to cAttributesMax - 1 characters with "01004".
DBCRETURN DSCreateTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table,
                                   const KSTCHAR_T* Attributes, DBCLEN cAttributes);
PDSTABLE_S DSLoadTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                                  DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                                  KSTCHAR_T* Attributes, DBCLEN cAttributesMax);
// The load for a holder that only reads the definition and never changes
// it: the catalog may hand out the one it keeps, shared (DSTableSharedS).
PDSTABLE_S DSShareTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                                   DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                                   KSTCHAR_T* Attributes, DBCLEN cAttributesMax);
DBCRETURN DSDropTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                                 DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable);

// Data files of tables.
DBCRETURN DSCreateTableFileS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table);
DBCRETURN DSDropTableFileS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table);
// Holds the definition against the existing file it names (local catalogs;
// a data-source server is not asked, "HYC00").
DBCRETURN DSDescribeTableFileS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table);
long DSNumTableRowsS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table);
// 1 when `Grantee` may use the table in `Mode`, else 0.
int DSVerifyTableModeS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                       DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                       const KSTCHAR_T* Grantee, DBCLEN cGrantee, const KSTCHAR_T* Mode,
                       DBCLEN cMode);

// Schemas. A loaded schema lies in `Heap` (DSFreeSchemaS).
DBCRETURN DSCreateSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDS_SCHEMA_S Schema);
DBCRETURN DSDropSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDS_SCHEMA_S Schema);
PDS_SCHEMA_S DSLoadSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, KSHEAP Heap,
                           const KSTCHAR_T* SchemaName, DBCLEN cSchemaName);

// Reorganisation; a server needs protocol version 3 for them.
DBCRETURN DSReorgTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                                  DBCLEN cSchema, const KSTCHAR_T* Name, DBCLEN cName);
DBCRETURN DSReorgTableDefinitionsS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog);
