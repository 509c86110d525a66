// In-process locations: connecting to a catalog with the logon of a
// protected one, disconnecting, and the statements and table events that
// run in the location's engine session.
#include <string>

#include "lib/brisant/inprocess/attributevalue.h"
#include "lib/brisant/inprocess/engine/engineevents.h"
#include "lib/brisant/inprocess/engine/enginestatement.h"
#include "lib/brisant/inprocess/inprocesslocation.h"
#include "lib/brisant/inprocess/logon.h"
#include "lib/brisant/records/storedpassword.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant {
namespace inprocess {
namespace {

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

DBCRETURN InProcessLocation::Disconnect(DBCHANDLE queue) {
    EndTransaction(queue);
    // Statements still alive keep the catalog open until they are freed.
    if (session_.engine != nullptr && session_.engine.use_count() == 1) {
        session_.engine->CloseCatalog(queue);
    }
    session_.engine.reset();
    session_.catalog = nullptr;
    session_.data = nullptr;
    return DBCGetMsgCodeS(queue);
}

std::unique_ptr<Statement> InProcessLocation::Prepare(DBCHANDLE queue, std::string_view sql,
                                                      std::string_view attributes) {
    return engine::EngineStatement::Prepare(queue, session_.engine, sql, attributes);
}

std::shared_ptr<EventEnvironment> InProcess::CreateEventEnvironment(DBCHANDLE queue) {
    return engine::EngineEvents::Create(queue);
}

std::unique_ptr<Location> InProcess::Connect(DBCHANDLE queue, std::string_view, std::string_view,
                                             std::string_view catalog_attributes,
                                             const ConnectEvents& events) {
    Session session;
    if (!OpenCatalog(queue, session, catalog_attributes, events.environment)) {
        return nullptr;
    }
    session.environment = AttributeValue(queue, catalog_attributes, "Environment");
    session.load_privileges =
        Equals(AttributeValue(queue, catalog_attributes, "LoadPrivileges"), "Yes");
    const std::string user_id = AttributeValue(queue, catalog_attributes, "UID");
    session.engine->SetSystemUser(queue, AttributeValue(queue, catalog_attributes, "SystemUser"));
    session.engine->SetUser(queue, user_id);
    if (DBCGetMsgCodeS(queue) < 0) {
        return nullptr;
    }
    const bool is_protected = session.data != nullptr && session.data->is_protected != 0;
    auto location = std::make_unique<InProcessLocation>(std::move(session));
    std::string password = AttributeValue(queue, catalog_attributes, "PWD");
    const bool refused = is_protected && !LogOn(queue, location->session(), user_id, password);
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
    static inprocess::InProcess implementation;
    return implementation;
}

}  // namespace ks::brisant
