// In-process locations: connecting to a catalog with the logon of a
// protected one, disconnecting, and the statements this build cannot run.
#include <string>

#include "lib/brisant/inprocess/attributevalue.h"
#include "lib/brisant/inprocess/inprocesslocation.h"
#include "lib/brisant/inprocess/logon.h"
#include "lib/brisant/records/storedpassword.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/dbc/dbcstring.h"
#include "lib/dbc/msgqueue.h"

namespace ks::brisant {
namespace inprocess {
namespace {

bool Equals(std::string_view value, const char* word) {
    return DBCStrCmpS(value.data(), static_cast<DBCLEN>(value.size()), word, DBC_NTS) == 0;
}

}  // namespace

InProcessLocation::~InProcessLocation() {
    if (session_.catalog != nullptr) {
        DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
        DSCloseCatalogLocalS(scratch, session_.catalog);
        DBCDestroyMsgQueueS(scratch);
    }
}

DBCRETURN InProcessLocation::Disconnect(DBCHANDLE queue) {
    if (session_.catalog != nullptr) {
        DSCloseCatalogLocalS(queue, session_.catalog);
        session_.catalog = nullptr;
        session_.data = nullptr;
    }
    return DBCGetMsgCodeS(queue);
}

std::unique_ptr<Statement> InProcessLocation::Prepare(DBCHANDLE queue, std::string_view,
                                                      std::string_view) {
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                    "In-process SQL execution is not available in this build");
    return nullptr;
}

std::unique_ptr<Location> InProcess::Connect(DBCHANDLE queue, std::string_view, std::string_view,
                                             std::string_view catalog_attributes,
                                             const ConnectEvents&) {
    Session session;
    session.catalog = DSOpenCatalogLocalS(queue, catalog_attributes.data(),
                                          static_cast<DBCLEN>(catalog_attributes.size()));
    if (session.catalog == nullptr) {
        return nullptr;
    }
    session.data = ks::catalog::CatalogOf(queue, session.catalog);
    session.load_privileges =
        Equals(AttributeValue(queue, catalog_attributes, "LoadPrivileges"), "Yes");
    const bool is_protected = session.data != nullptr && session.data->is_protected != 0;
    auto location = std::make_unique<InProcessLocation>(std::move(session));
    std::string password = AttributeValue(queue, catalog_attributes, "PWD");
    const bool refused =
        is_protected && !LogOn(queue, location->session(),
                               AttributeValue(queue, catalog_attributes, "UID"), password);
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
