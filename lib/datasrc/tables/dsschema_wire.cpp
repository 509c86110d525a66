// A schema record sent to and received from a peer.
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace {

// Passes a schema record between peers as a presence flag, then name, owner and id. Sender and
// receiver must keep this order, since the fields carry no labels here. The receiver builds the
// record on the given heap and returns either a complete one or null. The limit of 256 counts the
// NUL.
constexpr DBCLEN kSchemaNameMax = 256;

// A name of at most 255 characters; a longer one is refused, not cut.
bool ReceiveName(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table, KSTCHAR_T* name) {
    const auto received =
        ks::wire::ReceiveWireString(queue, connection, table, name, kSchemaNameMax);
    if (received.ok && received.cut) {
        ks::wire::ReportProtocolError(queue, "a schema name longer than 255 characters");
    }
    return received.ok && !received.cut;
}

}  // namespace

DBCRETURN DSSendSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                        const DS_SCHEMA_S* Schema) {
    // A null schema is sent as the single number 0, and nothing follows it.
    DBCSendLongS(hMsgQueue, hConnect, hCodeTable, Schema != nullptr ? 1 : 0);
    if (Schema != nullptr) {
        DBCSendStringS(hMsgQueue, hConnect, hCodeTable, Schema->schema_name, DBC_NTS);
        DBCSendStringS(hMsgQueue, hConnect, hCodeTable, Schema->schema_owner, DBC_NTS);
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, Schema->schema_id);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

PDS_SCHEMA_S DSReceiveSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                              KSHEAP Heap) {
    // Null with no error in the queue means that the peer sent no schema; after a failed read the
    // queue holds the error.
    if (DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable) == 0 ||
        DBCGetMsgCodeS(hMsgQueue) == DBC_ERROR) {
        return nullptr;
    }
    PDS_SCHEMA_S schema = DSAllocSchemaS(hMsgQueue, Heap);
    if (schema == nullptr) {
        return nullptr;
    }
    KSTCHAR_T name[kSchemaNameMax];
    KSTCHAR_T owner[kSchemaNameMax];
    // A refused name stops the reading here, so the fields after it stay unread.
    if (ReceiveName(hMsgQueue, hConnect, hCodeTable, name) &&
        ReceiveName(hMsgQueue, hConnect, hCodeTable, owner)) {
        schema->schema_id = DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable);
    }
    // The names were received on the stack and get copies on the heap, which DSFreeSchemaS can
    // free.
    if (DBCGetMsgCodeS(hMsgQueue) != DBC_ERROR) {
        schema->schema_name = DBCStrAllocS(hMsgQueue, Heap, name, DBC_NTS);
        schema->schema_owner = DBCStrAllocS(hMsgQueue, Heap, owner, DBC_NTS);
    }
    if (DBCGetMsgCodeS(hMsgQueue) == DBC_ERROR) {
        DSFreeSchemaS(hMsgQueue, schema);
        return nullptr;
    }
    return schema;
}
