// The ODBC kind of the repository connection page without its window.
#include "generator/library/repositoryconnect.h"

#include <cctype>
#include <string>

#include "generator/library/catalogrows.h"
#include "generator/repository/connection_string.h"
#include "generator/repository/tlmdb.h"
#include "lib/comm/connstr.h"
#include "lib/base/registry.h"
#include "lib/dbc/msgqueue.h"
#include "lib/dbc/ownqueue.h"

namespace ks::library {

namespace {

constexpr char kOdbcKeyName[] = "ODBC";

void RecordOdbcChoice(std::string_view connection) {
    const std::string database_key(ks::repository::kDatabaseKey);
    auto store = ks::reg::ActiveStore();
    // A key that cannot be written is passed over: the connection is still
    // tried with the string given.
    store->SetValue(ks::reg::Hive::kCurrentUser, database_key,
                    ks::reg::Value::String("Type", kOdbcKeyName));
    store->SetValue(ks::reg::Hive::kCurrentUser, database_key + "\\" + kOdbcKeyName,
                    ks::reg::Value::String("ConnectString", connection));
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
bool LacksRepositoryTables(DBCHANDLE queue, const std::string& connection) {
    ks::dbc::OwnQueue own;
    char completed[1024] = {};
    PDBSCONNECTION_S database =
        DBSConnectS(own, "", 0, connection.c_str(), DBC_NTS, completed, sizeof completed);
    if (database == nullptr) {
        return false;
    }
    // Some drivers complete a string without what names them (SQLite's
    // gives "DSN=;Database=..."): that one would not connect again.
    TLMDBSetConnectString(queue, NamesItsDriver(completed) ? completed : connection.c_str(),
                          DBC_NTS);
    int tables = 0;
    const bool listed = EachCatalogRow(
        own, database, 3,
        [&](PDBSSTATEMENT_S statement) {
            return DBSTablesS(own, statement, nullptr, 0, nullptr, 0, "TLM_FILES", DBC_NTS,
                              nullptr, 0);
        },
        [&](const CatalogRows&) {
            ++tables;
            return false;
        });
    DBSDisconnectS(own, database);
    return listed && tables == 0;
}

}  // namespace

PDBSCONNECTION_S ConnectOdbcRepository(DBCHANDLE queue, std::string_view connection) {
    if (connection.find_first_not_of(' ') == std::string_view::npos) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Please specify a valid ODBC connect string.");
        return nullptr;
    }
    RecordOdbcChoice(connection);
    const bool create = LacksRepositoryTables(queue, std::string(connection));
    PDBSCONNECTION_S repository = TLMDBConnect(queue);
    if (repository == nullptr || !create) {
        return repository;
    }
    TLMDBCreateCatalog(queue, repository);
    TLMDBDisconnect(queue, repository);
    return DBCGetMsgCodeS(queue) < 0 ? nullptr : TLMDBConnect(queue);
}

}  // namespace ks::library
