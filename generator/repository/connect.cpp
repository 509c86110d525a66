// TLMDBConnect, TLMDBDisconnect and TLMDBSetConnectString. Each runs on a
// queue of its own and is judged by its own result: an error the caller's
// queue already holds neither fails the call nor hides its messages.
#include <cstring>

#include "generator/repository/connection_string.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/odbc/dbmskind.h"

namespace ks::repository {

namespace {

// MySQL and MariaDB take the double quotes of every statement only so; and
// only in strict mode refuse a value too long for its column rather than
// cut it.
void QuoteIdentifiersAnsi(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection) {
    PDBSSTATEMENT_S statement = DBSAllocStatementS(hMsgQueue, connection);
    if (statement == nullptr) {
        return;
    }
    DBSExecDirectS(hMsgQueue, statement, "SET sql_mode = 'ANSI_QUOTES,STRICT_ALL_TABLES'", DBC_NTS);
    DBCResetMsgCodeS(hMsgQueue, DBC_NO_DATA);
    DBSFreeStatementS(hMsgQueue, statement);
}

PDBSCONNECTION_S Connect(DBCHANDLE hMsgQueue) {
    bool odbc_kind = false;
    std::optional<std::string> text = RepositoryConnectString(hMsgQueue, odbc_kind);
    if (!text) {
        return nullptr;
    }
    PDBSCONNECTION_S connection = DBSConnectS(hMsgQueue, "", 0, text->c_str(), DBC_NTS, nullptr, 0);
    if (connection != nullptr && odbc_kind) {
        const DBSINFO_S* info = DBSGetConnectInfoS(hMsgQueue, connection);
        if (info != nullptr && info->dbmsname != nullptr &&
            ks::odbc::KindOfDbms(info->dbmsname) == ks::odbc::DbmsKind::kMySql) {
            QuoteIdentifiersAnsi(hMsgQueue, connection);
        }
    }
    return connection;
}

}  // namespace

}  // namespace ks::repository

extern "C" {

PDBSCONNECTION_S TLMDBConnect(DBCHANDLE hMsgQueue) {
    return ks::GuardEntry(
        static_cast<PDBSCONNECTION_S>(nullptr),
        [&] {
            ks::dbc::OwnQueue own;
            PDBSCONNECTION_S connection = ks::repository::Connect(own);
            ks::dbc::PassMessagesOn(hMsgQueue, own);
            return connection;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN TLMDBDisconnect(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            ks::dbc::OwnQueue own;
            DBSDisconnectS(own, Connection);
            return ks::dbc::PassMessagesOn(hMsgQueue, own);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN TLMDBSetConnectString(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnectString,
                                DBCLEN cConnectString) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            std::string_view text;
            if (ConnectString != nullptr) {
                text = cConnectString == DBC_NTS
                           ? std::string_view(ConnectString)
                           : std::string_view(
                                 ConnectString,
                                 static_cast<std::size_t>(cConnectString < 0 ? 0 : cConnectString));
            }
            ks::dbc::OwnQueue own;
            ks::repository::SetOverride(own, text);
            return ks::dbc::PassMessagesOn(hMsgQueue, own);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

}  // extern "C"
