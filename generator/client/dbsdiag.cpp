#include "generator/client/dbsdiag.h"

#include "lib/dbc/msgqueue.h"

namespace ks::client {

SQLRETURN CopyDiagnostics(DBCHANDLE hMsgQueue, SQLSMALLINT handleType, SQLHANDLE handle,
                          SQLRETURN result) {
    if (result == SQL_NO_DATA) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        return result;
    }
    if (result == SQL_SUCCESS) {
        return result;
    }
    DBCRETURN code = static_cast<DBCRETURN>(result);
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[512] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, record, state, &native, text, sizeof text, &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
            break;
        }
        DBCRegisterMsgNoPrefixS(hMsgQueue, reinterpret_cast<const char*>(state), native, code,
                                reinterpret_cast<const char*>(text));
    }
    DBCRegisterMsgCodeS(hMsgQueue, code);
    return result;
}

void RegisterError(DBCHANDLE hMsgQueue, const char* state, const char* text, const char* text2) {
    DBCRegisterMsgS(hMsgQueue, state, 0, DBC_ERROR, text, text2);
}

}  // namespace ks::client
