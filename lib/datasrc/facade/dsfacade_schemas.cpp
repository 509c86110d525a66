// Schemas through the facade: create, drop and load.
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/facade/dsremote.h"

namespace {

using ks::datasrc::CatalogOperation;
using ks::datasrc::DataSourceRequest;
using ks::datasrc::RemoteRequest;

}  // namespace

DBCRETURN DSCreateSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDS_SCHEMA_S Schema) {
    // The same schema record serves both branches: the local catalog gets the pointer, a server
    // gets its contents as a request field.
    return CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kCreateSchema,
        [&](DBCHANDLE local) { DSCreateSchemaLocalS(hMsgQueue, local, Schema); },
        [&](RemoteRequest& request) { request.Schema(Schema); });
}

DBCRETURN DSDropSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDS_SCHEMA_S Schema) {
    return CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kDropSchema,
        [&](DBCHANDLE local) { DSDropSchemaLocalS(hMsgQueue, local, Schema); },
        [&](RemoteRequest& request) { request.Schema(Schema); });
}

PDS_SCHEMA_S DSLoadSchemaS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, KSHEAP Heap,
                           const KSTCHAR_T* SchemaName, DBCLEN cSchemaName) {
    // A null catalog returns null without adding a message, so the queue may show no reason for
    // it.
    const DSCATALOGDATA* catalog = ks::datasrc::CatalogOf(hCatalog);
    if (catalog == nullptr) {
        return nullptr;
    }
    if (!ks::datasrc::IsRemote(*catalog)) {
        return DSLoadSchemaLocalS(hMsgQueue, catalog->hcatalog, Heap, SchemaName, cSchemaName);
    }
    RemoteRequest request(hMsgQueue, *catalog, DataSourceRequest::kLoadSchema);
    request.String(SchemaName, cSchemaName);
    if (!request.End()) {
        return nullptr;
    }
    // The received schema is built in the caller's `Heap`, as the local load is given that heap
    // too, so its lifetime does not depend on where the catalog lies.
    PDS_SCHEMA_S schema = request.ReceiveSchema(Heap);
    if (!request.ReceiveMessages()) {
        // A schema received ahead of an error is given back at once, because the caller sees only
        // null and could not free it.
        DSFreeSchemaS(request.queue(), schema);
        return nullptr;
    }
    return schema;
}
