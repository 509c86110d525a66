// Data files of tables through the facade: create, drop, count their
// records, and check a grantee's right to use a table.
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/facade/dsremote.h"

namespace {

using ks::datasrc::CatalogOperation;
using ks::datasrc::DataSourceRequest;
using ks::datasrc::RemoteRequest;

}  // namespace

DBCRETURN DSCreateTableFileS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table) {
    // Both branches work from the caller's definition: it is handed to the local catalog as a
    // pointer and to a server as a field of the request, in place of a schema and table name.
    return CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kCreateTableFile,
        [&](DBCHANDLE local) { DSCreateTableFileLocalS(hMsgQueue, local, Table); },
        [&](RemoteRequest& request) { request.Table(Table); });
}

DBCRETURN DSDropTableFileS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table) {
    return CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kDropTableFile,
        [&](DBCHANDLE local) { DSDropTableFileLocalS(hMsgQueue, local, Table); },
        [&](RemoteRequest& request) { request.Table(Table); });
}

DBCRETURN DSDescribeTableFileS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table) {
    const DSCATALOGDATA* catalog = ks::datasrc::CatalogOf(hCatalog);
    if (catalog == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // A remote catalog is refused before any request is built, so nothing goes over the connection
    // and it stays ready for the next operation.
    if (ks::datasrc::IsRemote(*catalog)) {
        DBCRegisterMsgS(hMsgQueue, "HYC00", 0, DBC_ERROR,
                        "A data-source server does not describe existing files");
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The local function's own return value is passed on here, whereas CatalogOperation would drop
    // it and read the queue's code.
    return DSDescribeTableFileLocalS(hMsgQueue, catalog->hcatalog, Table);
}

// A result of 0 stands for an empty table as well as for a null catalog or a failed request, so
// the caller has to look at the queue to tell them apart.
long DSNumTableRowsS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table) {
    const DSCATALOGDATA* catalog = ks::datasrc::CatalogOf(hCatalog);
    if (catalog == nullptr) {
        return 0;
    }
    if (!ks::datasrc::IsRemote(*catalog)) {
        return DSNumTableRowsLocalS(hMsgQueue, catalog->hcatalog, Table);
    }
    RemoteRequest request(hMsgQueue, *catalog, DataSourceRequest::kNumTableRows);
    request.Table(Table);
    if (!request.End()) {
        return 0;
    }
    // The count comes before the messages and is held until they are read. If 120 is followed by
    // an error, the result is 0.
    const long rows = request.ReceiveLong();
    return request.ReceiveMessages() ? rows : 0;
}

int DSVerifyTableModeS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                       DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                       const KSTCHAR_T* Grantee, DBCLEN cGrantee, const KSTCHAR_T* Mode,
                       DBCLEN cMode) {
    // Each path that cannot get an answer returns 0, so a null catalog or a failed request denies
    // the use.
    const DSCATALOGDATA* catalog = ks::datasrc::CatalogOf(hCatalog);
    if (catalog == nullptr) {
        return 0;
    }
    if (!ks::datasrc::IsRemote(*catalog)) {
        return DSVerifyTableModeLocalS(hMsgQueue, catalog->hcatalog, Schema, cSchema, Table, cTable,
                                       Grantee, cGrantee, Mode, cMode);
    }
    RemoteRequest request(hMsgQueue, *catalog, DataSourceRequest::kVerifyTableMode);
    // The four strings have no labels on the wire; their order alone says which is the schema, the
    // table, the grantee and the mode.
    request.String(Schema, cSchema);
    request.String(Table, cTable);
    request.String(Grantee, cGrantee);
    request.String(Mode, cMode);
    if (!request.End()) {
        return 0;
    }
    // The answer counts only when it is exactly 1, so another non-zero value such as 2 is taken as
    // a no.
    const std::int32_t allowed = request.ReceiveLong();
    // Only a clear yes from a reply without errors allows.
    return request.ReceiveMessages() && allowed == 1 ? 1 : 0;
}
