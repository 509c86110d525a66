// The wire forms of a table definition and of a schema record: what a
// data-source server and its clients exchange.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/datasrc/tables/dsschema.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"

// A number (0: no definition follows), then the tagged items "Table",
// "Column", "Index", "Component", "ComponentColumns" and "End". Item texts
// longer than 2047 characters are cut with "01004".
DBCRETURN DSSendTableS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                       const DSTABLE_S* Table);
// The received definition, or null when the sender sent none or on error.
// Every count and position is checked against what the "Table" and "Index"
// items announce, and the definition must arrive whole: a position out of
// range, an entry sent twice, a hole or an unknown component column fails
// the receive with "08S01".
PDSTABLE_S DSReceiveTableS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable);

// A long (0: no schema), then the name, the owner and the id.
DBCRETURN DSSendSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                        const DS_SCHEMA_S* Schema);
// The received record in `Heap`, or null when none was sent or on error.
PDS_SCHEMA_S DSReceiveSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                              KSHEAP Heap);
