// The requests on statements of the database service, not served yet: a
// remote connection gives no statement and says so.
#include "generator/client/dbsremote.h"

#include "generator/client/dbsdiag.h"

namespace ks::client {

namespace {
constexpr const char* kNotServed = "Statements of a database service are not available";
}  // namespace

bool RemoteAllocStatement(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S /*Statement*/) {
    RegisterError(hMsgQueue, "HYC00", kNotServed);
    return false;
}

void RemoteStatementRequest(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S /*Statement*/,
                            RemoteRequest /*request*/) {
    RegisterError(hMsgQueue, "HYC00", kNotServed);
}

}  // namespace ks::client
