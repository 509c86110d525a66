// Catalogs through the facade: create, drop, open, close and update, and the
// definitions of the system tables a catalog's attributes describe.
#include <cstring>

#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/facade/dsremote.h"
#include "lib/wire/wire_io.h"

namespace {

using ks::datasrc::DataSourceRequest;
using ks::datasrc::LocationOf;
using ks::datasrc::RemoteRequest;

using CatalogFilesOperation = DBCRETURN (*)(DBCHANDLE, const KSTCHAR_T*, DBCLEN);

// Creating or dropping a catalog: `local` in process, else request `code`
// with the attributes, then the server's messages.
DBCRETURN OnLocation(DBCHANDLE queue, DBCHANDLE handle, CatalogFilesOperation local,
                     DataSourceRequest code, const KSTCHAR_T* attributes, DBCLEN cattributes) {
    // This lookup is a plain cast, so the null test below is the only check on the handle. A
    // handle of another kind would be read as a location record.
    const DSLOCATIONDATA* location = LocationOf(handle);
    if (location == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    if (location->type == DS_LOCATION_LOCAL) {
        // The return value of the local operation is dropped and the queue's code is read
        // afterwards, so both branches report through the queue.
        local(queue, attributes, cattributes);
        return DBCGetMsgCodeS(queue);
    }
    RemoteRequest request(queue, *location, code);
    request.String(attributes, cattributes);
    // A reply is read only when End succeeds, since a request that did not go out has none to wait
    // for. Finish runs in either case and supplies the return code.
    if (request.End()) {
        request.ReceiveMessages();
    }
    return request.Finish();
}

}  // namespace

DBCRETURN DSCreateCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Attributes,
                           DBCLEN cAttributes) {
    return OnLocation(hMsgQueue, hLocation, DSCreateCatalogLocalS,
                      DataSourceRequest::kCreateCatalog, Attributes, cAttributes);
}

DBCRETURN DSDropCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Attributes,
                         DBCLEN cAttributes) {
    return OnLocation(hMsgQueue, hLocation, DSDropCatalogLocalS, DataSourceRequest::kDropCatalog,
                      Attributes, cAttributes);
}

PDSTABLE_S DSGetSysTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation,
                                    const KSTCHAR_T* Catalog, DBCLEN cCatalog,
                                    const KSTCHAR_T* Table, DBCLEN cTable) {
    const DSLOCATIONDATA* location = LocationOf(hLocation);
    if (location == nullptr) {
        return nullptr;
    }
    if (location->type == DS_LOCATION_LOCAL) {
        return DSGetSysTableDefinitionLocalS(hMsgQueue, Catalog, cCatalog, Table, cTable);
    }
    RemoteRequest request(hMsgQueue, *location, DataSourceRequest::kSysTableDefinition);
    request.String(Catalog, cCatalog);
    request.String(Table, cTable);
    if (!request.End()) {
        return nullptr;
    }
    // The reply carries the definition first and the messages after it, so the two receives cannot
    // change places.
    PDSTABLE_S table = request.ReceiveTable();
    if (!request.ReceiveMessages()) {
        // The definition may have arrived in full before the server's messages report an error. It
        // is freed here because a caller who gets null has nothing to free.
        DSFreeTableS(request.queue(), table);
        return nullptr;
    }
    return table;
}

DBCHANDLE DSOpenCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Attributes,
                         DBCLEN cAttributes) {
    DSLOCATIONDATA* location = LocationOf(hLocation);
    if (location == nullptr) {
        return nullptr;
    }
    // The record is made before the catalog is opened, so a failed allocation cannot leave a
    // catalog open with no handle to close it. From here on each failing path has to free the
    // record.
    DSCATALOGDATA* catalog = ks::datasrc::AllocCatalog(hMsgQueue, location);
    if (catalog == nullptr) {
        return nullptr;
    }
    bool opened = false;
    if (location->type == DS_LOCATION_LOCAL) {
        catalog->hcatalog = DSOpenCatalogLocalS(hMsgQueue, Attributes, cAttributes);
        opened = catalog->hcatalog != nullptr;
    } else {
        RemoteRequest request(hMsgQueue, *location, DataSourceRequest::kOpenCatalog);
        request.String(Attributes, cAttributes);
        if (request.End()) {
            bool cut = false;
            // The buffer takes 31 characters and the NUL. A name of 31 characters arrives whole,
            // while one of 32 sets `cut` and is reported as an error.
            request.ReceiveString(catalog->catalog, DS_CATALOG_NAME_MAX, &cut);
            if (cut) {
                // A shortened name would name another catalog of the server.
                ks::wire::ReportProtocolError(request.queue(),
                                              "a catalog name longer than 31 characters");
            }
            // ReceiveMessages stands first so that the server's messages are read even when the
            // name is "0", the reply that means no catalog was opened. Either condition alone
            // makes the opening fail.
            opened = request.ReceiveMessages() && std::strcmp(catalog->catalog, "0") != 0;
        }
    }
    // Both branches meet here: a null local catalog, a request that failed and a refused name all
    // give the record back.
    if (!opened) {
        ks::datasrc::FreeCatalog(hMsgQueue, catalog);
        return nullptr;
    }
    return catalog;
}

DBCRETURN DSCloseCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog) {
    DSCATALOGDATA* catalog = ks::datasrc::CatalogOf(hCatalog);
    if (catalog == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The result is ignored because the record is freed whatever the server answers. The operation
    // must come before FreeCatalog, as it reads the local catalog, or the server's name and the
    // location, out of the record. It also reads the location's type, so catalogs have to be
    // closed before their location is disconnected.
    ks::datasrc::CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kCloseCatalog,
        [&](DBCHANDLE local) { DSCloseCatalogLocalS(hMsgQueue, local); }, [](RemoteRequest&) {});
    ks::datasrc::FreeCatalog(hMsgQueue, catalog);
    // The code is read after the record is freed, so messages from the closing and from the
    // freeing both count. `hCatalog` must not be used again.
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DSUpdateCatalogS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog) {
    // The empty field function means that the request holds just its code and the catalog's name,
    // which the RemoteRequest constructor sends.
    return ks::datasrc::CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kUpdateCatalog,
        [&](DBCHANDLE local) { DSUpdateCatalogLocalS(hMsgQueue, local); }, [](RemoteRequest&) {});
}
