// Where the query compiler finds table definitions and asks about rights:
// the engine registers it once, before statements are made.
// Catalog qualifiers ("C..T") name a catalog variable; its value, an
// attribute string, comes from the statement's "Variables" or its named
// "Environment", never from the process environment.
#pragma once

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"

struct DM_TABLE_SOURCE_S {
    // The definition of `Name` in the catalog `hCatalog` when `ConnStr` is
    // empty, else in the catalog the attribute string `ConnStr` describes;
    // its attributes go to `Attributes`. Null, without a message, when there
    // is no such table. Released with DSFreeTableS; it may be shared with
    // the catalog (DSTableSharedS), and is then copied before a change.
    PDSTABLE_S(*load_table_definition)
    (DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* ConnStr, const KSTCHAR_T* Schema,
     const KSTCHAR_T* Name, KSTCHAR_T* Attributes, DBCLEN cAttributesMax);
    // 1 when that catalog is protected (rights are checked in it).
    int (*is_protected)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* ConnStr);
    // 1 when the logged-on user of `hCatalog` may use the table in `Mode`
    // ("Select", "Insert", "Update", "Delete") by the rights of `hCatalog`.
    int (*verify_table_mode)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                             const KSTCHAR_T* Name, const KSTCHAR_T* Mode);
};

// Registers the source (copied); null removes it. Without one no table is found.
void DMSetTableSourceS(const DM_TABLE_SOURCE_S* Source);
