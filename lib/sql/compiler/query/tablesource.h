// Where the query compiler finds table definitions: the engine registers it
// once, before statements are made. Rights are not asked here: they are
// checked when the statement's tables are opened, for the session's user.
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
};

// Registers the source (copied); null removes it. Without one no table is found.
void DMSetTableSourceS(const DM_TABLE_SOURCE_S* Source);
