// What an ODBC call reports, copied into the caller's message queue; errors of our own.
#include "generator/client/dbsdiag.h"

#include "lib/dbc/messages/msgqueue.h"
#include "lib/odbc/diagnostics.h"

namespace ks::client {

namespace {

constexpr std::size_t kDiagnosticTextCapacity = 512;

}  // namespace

// Callers pass the ODBC call itself as `result`, so it has finished before this body starts, and
// its records are read before another call on the same handle can replace them.
SQLRETURN CopyDiagnostics(DBCHANDLE hMsgQueue, SQLSMALLINT handleType, SQLHANDLE handle,
                          SQLRETURN result) {
    if (result == SQL_NO_DATA) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        return result;
    }
    if (result == SQL_SUCCESS) {
        return result;
    }
    // SQL_SUCCESS_WITH_INFO takes this path too: its records go in with code 1, and callers that
    // test the returned value with `< 0` carry on.
    DBCRETURN code = static_cast<DBCRETURN>(result);
    odbc::ForEachDiagnostic(
        handleType, handle, kDiagnosticTextCapacity, [&](const odbc::Diagnostic& diagnostic) {
            DBCRegisterMsgNoPrefixS(hMsgQueue, diagnostic.state.c_str(), diagnostic.native, code,
                                    diagnostic.text.c_str());
            return true;
        });
    DBCRegisterMsgCodeS(hMsgQueue, code);
    return result;
}

void RegisterError(DBCHANDLE hMsgQueue, const char* state, const char* text, const char* text2) {
    DBCRegisterMsgS(hMsgQueue, state, 0, DBC_ERROR, text, text2);
}

}  // namespace ks::client
