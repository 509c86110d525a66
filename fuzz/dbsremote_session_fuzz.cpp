// A database service's replies to a connect, its information record and
// the session's statement requests, as the service "SRV" might send them:
// every reply is the fuzzer's bytes. The completed connection string's
// buffer is exactly as large as the call says, with a guard behind it; the
// session and statement identifiers and every information text stay
// terminated inside their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/guarded_buffer.h"
#include "fuzz/served_profile.h"
#include "generator/client/dbsclient.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::fuzz::Require;

constexpr std::size_t kOutMax = 24;

void CheckInfo(const DBSINFO_S& info) {
    for (const KSCHAR_T* name : {info.quotechar, info.binaryname, info.charname, info.tinyintname,
                                 info.smallintname, info.integername, info.realname, info.floatname,
                                 info.doublename, info.numericname, info.decimalname}) {
        Require(name == nullptr || std::strlen(name) < 256);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::ServedProfile setup(true);
    if (!setup.ServeRest(data, size)) {
        return 0;
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ks::fuzz::Guarded out(kOutMax);
    PDBSCONNECTION_S conn =
        DBSConnectS(queue, "SRV", DBC_NTS, "DSN=fuzz", DBC_NTS, out.data(), out.length());
    out.Check(false);
    if (conn != nullptr) {
        out.Check();
        Require(std::memchr(conn->session, '\0', sizeof conn->session) != nullptr);
        if (PDBSINFO_S info = DBSGetConnectInfoS(queue, conn)) {
            CheckInfo(*info);
        }
        DBCFreeMsgsS(queue);
        // The session's requests in the order the first byte says.
        PDBSSTATEMENT_S stmt = DBSAllocStatementS(queue, conn);
        if (stmt != nullptr) {
            Require(std::memchr(stmt->statement, '\0', sizeof stmt->statement) != nullptr);
            if (data[0] % 2 == 0) {
                DBSExecDirectS(queue, stmt, "SELECT 1", DBC_NTS);
                DBSFetchS(queue, stmt);
            } else {
                DBSTablesS(queue, stmt, nullptr, 0, nullptr, 0, "T", DBC_NTS, nullptr, 0);
                DBSCloseCursorS(queue, stmt);
            }
            DBSFreeStatementS(queue, stmt);
        }
        DBCFreeMsgsS(queue);
        DBSDisconnectS(queue, conn);
    }
    DBCDestroyMsgQueueS(queue);
    return 0;
}
