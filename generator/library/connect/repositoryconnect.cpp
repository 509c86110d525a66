// The ODBC kind of the repository connection page without its window.
#include "generator/library/connect/repositoryconnect.h"

#include <cctype>
#include <string>

#include "generator/library/connect/connectchoice.h"
#include "generator/library/connect/repositorytables.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/text/secretmask.h"
#include "lib/comm/connstr.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"

namespace ks::library {

namespace {

// The string is recorded without its passwords: they stay in this
// process's memory only. A key that cannot be written is passed over: the
// connection is still tried with the string given.
void RecordOdbcChoice(std::string_view connection) {
    RecordKind(RepositoryKind::kOdbc);
    RecordText(KindKey(RepositoryKind::kOdbc), "ConnectString",
               ks::text::WithoutSecrets(connection));
}

bool NamesADriver(std::string_view keyword) {
    std::string upper(keyword);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper == "DRIVER" || upper == "DSN" || upper == "FILEDSN";
}

// Whether the connection string names a driver or a data source with a
// value of its own.
bool NamesItsDriver(const char* text) {
    ks::dbc::OwnQueue own;
    std::string value;
    return ks::comm::LastAttributeValue(own, text, DBC_NTS, NamesADriver, 1024, value) &&
           !value.empty();
}

// Whether the database `connection` reaches lacks TLM_FILES; false also
// when it cannot be reached (the repository's own connect then says why).
// The repository connections of this process use the string the driver
// completed, else `connection` itself: never one an earlier choice left.
bool ProbeForRepositoryTables(DBCHANDLE queue, const std::string& connection) {
    TLMDBSetConnectString(queue, connection.c_str(), DBC_NTS);
    ks::dbc::OwnQueue own;
    char completed[1024] = {};
    PDBSCONNECTION_S database =
        DBSConnectS(own, "", 0, connection.c_str(), DBC_NTS, completed, sizeof completed);
    if (database == nullptr) {
        return false;
    }
    // Some drivers complete a string without what names them (SQLite's
    // gives "DSN=;Database=..."): that one would not connect again.
    if (NamesItsDriver(completed)) {
        TLMDBSetConnectString(queue, completed, DBC_NTS);
    }
    const bool lacks = LacksRepositoryTables(database);
    DBSDisconnectS(own, database);
    return lacks;
}

}  // namespace

PDBSCONNECTION_S ConnectOdbcRepository(DBCHANDLE queue, std::string_view connection,
                                       std::string_view completed) {
    if (connection.find_first_not_of(' ') == std::string_view::npos) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Please specify a valid ODBC connect string.");
        return nullptr;
    }
    RecordOdbcChoice(connection);
    // A completion that no longer names its driver (SQLite's) would not
    // connect again: the string given stands in for it.
    const std::string chosen(!completed.empty() && NamesItsDriver(std::string(completed).c_str())
                                 ? completed
                                 : connection);
    const bool create = ProbeForRepositoryTables(queue, chosen);
    return WithRepositoryTables(queue, TLMDBConnect(queue), create);
}

}  // namespace ks::library
