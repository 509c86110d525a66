// The catalog's schema record made and freed.
#include "lib/datasrc/tables/dsschema.h"

#include <cstring>
#include <initializer_list>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

// Makes and frees the schema record. The zeroing matters to the freeing: a record whose names were
// not filled in yet holds null pointers, which are skipped, so a half-built one can be given back.
PDS_SCHEMA_S DSAllocSchemaS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    auto* schema = static_cast<PDS_SCHEMA_S>(DBCAllocS(hMsgQueue, Heap, sizeof(DS_SCHEMA_S)));
    if (schema != nullptr) {
        std::memset(schema, 0, sizeof(DS_SCHEMA_S));
    }
    return schema;
}

DBCRETURN DSFreeSchemaS(DBCHANDLE hMsgQueue, PDS_SCHEMA_S Schema) {
    if (Schema != nullptr) {
        for (KSTCHAR_T* name : {Schema->schema_name, Schema->schema_owner}) {
            if (name != nullptr) {
                DBCFreeS(name);
            }
        }
        DBCFreeS(Schema);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
