// Table definitions through the facade: create, load, drop and reorganise.
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/facade/dsremote.h"
#include "lib/dbc/messages/truncation.h"

namespace {

using ks::datasrc::CatalogOperation;
using ks::datasrc::DataSourceRequest;
using ks::datasrc::RemoteRequest;

// The reorganisations need protocol version 3: below it nothing is sent.
bool ServesReorganisation(DBCHANDLE queue, DBCHANDLE handle) {
    // True means only that the version is no obstacle. A null catalog and a local one pass as
    // well, and CatalogOperation then deals with them. A server at version 2 can be connected to
    // but is stopped here, while one at version 3 passes.
    const DSCATALOGDATA* catalog = ks::datasrc::CatalogOf(handle);
    if (catalog == nullptr || !ks::datasrc::IsRemote(*catalog) ||
        catalog->location->protocol_version >= ks::datasrc::kReorgVersion) {
        return true;
    }
    ks::datasrc::ReportIncompatibleServer(queue);
    return false;
}

// Receives the attribute string of a loaded definition into the caller's
// buffer; one that does not fit is cut with "01004".
void ReceiveAttributes(RemoteRequest& request, KSTCHAR_T* attributes, DBCLEN capacity) {
    if (attributes == nullptr || capacity <= 0) {
        // The string is part of the reply even when the caller wants none of it. It has to be read
        // off the connection, or the messages behind it would be read from the wrong place.
        request.ReceiveString(nullptr, 0);
        return;
    }
    bool cut = false;
    request.ReceiveString(attributes, capacity, &cut);
    // A shortened string is only a warning and the load still succeeds: with a capacity of 10, a
    // string of 12 characters leaves 9 and the NUL. The warning is held back when the request has
    // already failed, since the text is then of no use.
    if (cut && request.ok()) {
        ks::dbc::RegisterTruncation(request.queue());
    }
}

}  // namespace

DBCRETURN DSCreateTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, PDSTABLE_S Table,
                                   const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    // Just one of the two functions passed here is run, and it runs before CatalogOperation
    // returns, so capturing the arguments by reference is enough. The definition goes ahead of its
    // attribute string on the wire.
    return CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kCreateTableDefinition,
        [&](DBCHANDLE local) {
            DSCreateTableDefinitionLocalS(hMsgQueue, local, Table, Attributes, cAttributes);
        },
        [&](RemoteRequest& request) {
            request.Table(Table);
            request.String(Attributes, cAttributes);
        });
}

namespace {

// A definition over the wire is the caller's own in any case.
PDSTABLE_S LoadDefinition(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                          DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                          KSTCHAR_T* Attributes, DBCLEN cAttributesMax, bool share) {
    // The load returns a definition rather than a code, so it cannot go through CatalogOperation
    // and repeats that function's steps: null test, local branch, request, reply.
    const DSCATALOGDATA* catalog = ks::datasrc::CatalogOf(hCatalog);
    if (catalog == nullptr) {
        return nullptr;
    }
    if (!ks::datasrc::IsRemote(*catalog)) {
        // Both local functions take the same arguments, so the choice is made once and the call is
        // written once. `share` matters only in this branch and is not sent to a server.
        const auto local = share ? DSShareTableDefinitionLocalS : DSLoadTableDefinitionLocalS;
        return local(hMsgQueue, catalog->hcatalog, Schema, cSchema, Table, cTable, Attributes,
                     cAttributesMax);
    }
    RemoteRequest request(hMsgQueue, *catalog, DataSourceRequest::kLoadTableDefinition);
    request.String(Schema, cSchema);
    request.String(Table, cTable);
    if (!request.End()) {
        return nullptr;
    }
    // The reply has three parts in a fixed order: definition, attribute string, messages. All
    // three receives are made even if an earlier one went wrong, and the outcome is judged once,
    // at the last.
    PDSTABLE_S table = request.ReceiveTable();
    ReceiveAttributes(request, Attributes, cAttributesMax);
    if (!request.ReceiveMessages()) {
        // An error among the messages discards a definition that did arrive. The caller's
        // attribute buffer is not cleared, so it may hold text although null is returned.
        DSFreeTableS(request.queue(), table);
        return nullptr;
    }
    return table;
}

}  // namespace

PDSTABLE_S DSLoadTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                                  DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                                  KSTCHAR_T* Attributes, DBCLEN cAttributesMax) {
    // The last argument asks for a definition of the caller's own, which may be changed.
    return LoadDefinition(hMsgQueue, hCatalog, Schema, cSchema, Table, cTable, Attributes,
                          cAttributesMax, false);
}

PDSTABLE_S DSShareTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                                   DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable,
                                   KSTCHAR_T* Attributes, DBCLEN cAttributesMax) {
    // With sharing asked for, the result may be the catalog's kept definition or, from a server, a
    // separate one. Callers have to treat it as read-only in both cases.
    return LoadDefinition(hMsgQueue, hCatalog, Schema, cSchema, Table, cTable, Attributes,
                          cAttributesMax, true);
}

DBCRETURN DSDropTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                                 DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable) {
    return CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kDropTableDefinition,
        [&](DBCHANDLE local) {
            DSDropTableDefinitionLocalS(hMsgQueue, local, Schema, cSchema, Table, cTable);
        },
        [&](RemoteRequest& request) {
            // Schema and table are both plain strings, so the server can tell them apart only by
            // their order.
            request.String(Schema, cSchema);
            request.String(Table, cTable);
        });
}

DBCRETURN DSReorgTableDefinitionS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, const KSTCHAR_T* Schema,
                                  DBCLEN cSchema, const KSTCHAR_T* Name, DBCLEN cName) {
    // The version is tested before CatalogOperation starts a request, so an older server does not
    // receive a code it does not know. The code returned comes from the message just registered.
    if (!ServesReorganisation(hMsgQueue, hCatalog)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    return CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kReorgTableDefinition,
        [&](DBCHANDLE local) {
            DSReorgTableDefinitionLocalS(hMsgQueue, local, Schema, cSchema, Name, cName);
        },
        [&](RemoteRequest& request) {
            request.String(Schema, cSchema);
            request.String(Name, cName);
        });
}

DBCRETURN DSReorgTableDefinitionsS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog) {
    if (!ServesReorganisation(hMsgQueue, hCatalog)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // No names are sent: the request stands for the definitions of the whole catalog, which the
    // constructor of RemoteRequest has already named.
    return CatalogOperation(
        hMsgQueue, hCatalog, DataSourceRequest::kReorgTableDefinitions,
        [&](DBCHANDLE local) { DSReorgTableDefinitionsLocalS(hMsgQueue, local); },
        [](RemoteRequest&) {});
}
