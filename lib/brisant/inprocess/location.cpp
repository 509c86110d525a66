// In-process locations: connecting to a catalog with the logon of a
// protected one, and disconnecting.
#include <string>

#include "lib/brisant/client_records.h"
#include "lib/brisant/inprocess/attributevalue.h"
#include "lib/brisant/inprocess/localentries.h"
#include "lib/brisant/inprocess/logon.h"
#include "lib/brisant/records/storedpassword.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/dbcstring.h"

namespace ks::brisant {
namespace inprocess {
namespace {

// Opens a catalog into a Session, wraps that in an InProcessLocation and later takes it down
// again. Connecting opens the engine session, gives it the users named in the attributes, and for
// a protected catalog returns a location only after LogOn has accepted the user. Disconnecting
// ends the transaction before the engine session is released. The client gets here through a
// single shared InProcess object.
bool Equals(std::string_view value, const char* word) {
    return DBCStrCmpS(value.data(), static_cast<DBCLEN>(value.size()), word, DBC_NTS) == 0;
}

}  // namespace

bool OpenCatalog(DBCHANDLE queue, Session& session, std::string_view catalog_attributes,
                 std::shared_ptr<EventEnvironment> events) {
    session.engine = engine::EngineSession::Open(queue, catalog_attributes, std::move(events));
    if (session.engine == nullptr) {
        return false;
    }
    // Both pointers are borrowed from the engine session and must not be used after it is gone. A
    // null data is no failure here, so BNConnectLocalS tests it before reading.
    session.catalog = session.engine->local_catalog();
    session.data = ks::catalog::CatalogOf(queue, session.catalog);
    return true;
}

DBCRETURN InProcessLocation::EndTransaction(DBCHANDLE queue) {
    if (session_.engine != nullptr) {
        session_.engine->EndTransaction(queue);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BNDisconnectLocalS(DBCHANDLE queue, LOCATIONDATA* location) {
    if (location == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    // Has to come before the reset below, since EndTransaction does nothing once the engine
    // pointer is null.
    location->EndTransaction(queue);
    Session& session = location->session();
    // Statements still alive keep the catalog open until they are freed.
    if (session.engine != nullptr && session.engine.use_count() == 1) {
        // A count of 1 means that this session is the last owner. One live statement makes it 2,
        // and then only the reference is dropped.
        session.engine->CloseCatalog(queue);
    }
    session.engine.reset();
    session.catalog = nullptr;
    session.data = nullptr;
    return DBCGetMsgCodeS(queue);
}

// The location name and the transport attributes only select and configure
// the kind: the catalog attributes say everything else.
std::unique_ptr<LOCATIONDATA> BNConnectLocalS(DBCHANDLE queue,
                                              std::shared_ptr<ENVIRONMENTDATA> environment,
                                              const KSTCHAR_T*, DBCLEN, const KSTCHAR_T*, DBCLEN,
                                              const KSTCHAR_T* CatalogAttributes,
                                              DBCLEN cCatalogAttributes) {
    const std::string_view catalog_attributes = Text(CatalogAttributes, cCatalogAttributes);
    Session session;
    if (!OpenCatalog(queue, session, catalog_attributes, std::move(environment))) {
        return nullptr;
    }
    session.environment = AttributeValue(queue, catalog_attributes, "Environment");
    session.load_privileges =
        Equals(AttributeValue(queue, catalog_attributes, "LoadPrivileges"), "Yes");
    const std::string user_id = AttributeValue(queue, catalog_attributes, "UID");
    session.engine->SetSystemUser(queue, AttributeValue(queue, catalog_attributes, "SystemUser"));
    session.engine->SetUser(queue, user_id);
    // The two setters above are called without looking at a result, so this one test of the queue
    // catches their errors. Codes of 0 and above let the connection go on.
    if (DBCGetMsgCodeS(queue) < 0) {
        return nullptr;
    }
    const bool is_protected = session.data != nullptr && session.data->is_protected != 0;
    auto location = std::make_unique<InProcessLocation>(std::move(session));
    std::string password = AttributeValue(queue, catalog_attributes, "PWD");
    // An unprotected catalog does not reach LogOn: its password goes unchecked and the session
    // keeps its defaults, administrator true and user_id empty. LogOn works on the location's
    // session because the local one has been moved from.
    const bool refused = is_protected && !LogOn(queue, location->session(), user_id, password);
    // Placed before the branch so that accepted and refused logons both pass through it.
    ForgetSecret(password);
    if (refused) {
        // Logon refused: the location goes, code 99 without a message.
        DBCRegisterMsgCodeS(queue, DBC_NEED_DATA);
        return nullptr;
    }
    return location;
}

}  // namespace inprocess

Implementation& InProcessImplementation() {
    // Constructed on the first call, and only once even when threads race for it. Callers get a
    // reference and must not delete it.
    static inprocess::InProcess implementation;
    return implementation;
}

}  // namespace ks::brisant
