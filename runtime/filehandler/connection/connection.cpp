// Connections of the process environment (FHCONNECT): found again, made, shared and closed.
#include "runtime/filehandler/connection/connection.h"

#include <algorithm>
#include <memory>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/attrtoken.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/connection/odbcstatement.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/settings/filespec.h"
#include "runtime/filehandler/settings/settings.h"

namespace ks::fh {

namespace {

// Finds or makes the ODBC connections through which a process reads its files. GetConnection
// compares the sorted attributes of a file's connection string with those of the connections
// listed in the environment and hands out a shared match, else it connects anew. A new data
// connection is read-only, learns the types, name rules and cursor behaviour of its data source,
// runs its session statements and joins the list. MakeLockConnection opens a second handle from
// the strings the data connection keeps, and WritableScope lifts the read-only mode for as long as
// it lives.
constexpr SQLSMALLINT kCompletedCapacity = 1024;
constexpr SQLUSMALLINT kCursorPreserve = SQL_CB_PRESERVE;

// ODBC takes integer attributes in the pointer argument itself, so the number is only cast and
// never followed.
SQLPOINTER Value(std::intptr_t value) {
    return reinterpret_cast<SQLPOINTER>(value);
}

// The fixed, varying and long forms of text, national text and bytes: one
// family each, whose types keep the same values and differ only in length.
// 0 for any other type.
int LengthFamily(std::int16_t sql_type) {
    switch (sql_type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
            return 1;
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return 2;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return 3;
        default:
            return 0;
    }
}

void SetTracing(SQLHDBC hdbc, const FHSETTINGS& settings) {
    if (settings.trace != 1) {
        return;
    }
    SQLSetConnectAttr(hdbc, SQL_ATTR_TRACE, Value(SQL_OPT_TRACE_ON), 0);
    if (!settings.tracefile.empty()) {
        std::string file = settings.tracefile;
        SQLSetConnectAttr(hdbc, SQL_ATTR_TRACEFILE, OdbcText(file), SQL_NTS);
    }
}

// The attributes both connections take before connecting; the data
// connection only reads and commits each statement, the lock connection
// follows the settings.
void SetConnectAttributes(SQLHDBC hdbc, const FHSETTINGS& settings, bool lock) {
    // The results of these calls are not looked at: a driver that refuses an attribute is still
    // connected, with its own value.
    SQLSetConnectAttr(hdbc, SQL_ATTR_ACCESS_MODE,
                      Value(lock ? settings.access_mode : SQL_MODE_READ_ONLY), 0);
    SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, Value(lock ? settings.autocommit : 1), 0);
    for (auto [attribute, value] :
         {std::pair{SQL_ATTR_CONNECTION_TIMEOUT, settings.connection_timeout},
          std::pair{SQL_ATTR_LOGIN_TIMEOUT, settings.login_timeout},
          std::pair{SQL_ATTR_PACKET_SIZE, settings.packet_size}}) {
        // Zero means not configured: no call is made and the driver keeps its default.
        if (value != 0) {
            SQLSetConnectAttr(hdbc, attribute, Value(value), 0);
        }
    }
    SQLSetConnectAttr(hdbc, SQL_ATTR_METADATA_ID, Value(settings.metadata_id), 0);
    SetTracing(hdbc, settings);
    if (settings.txn_isolation != 0) {
        SQLSetConnectAttr(hdbc, SQL_ATTR_TXN_ISOLATION,
                          Value(lock ? SQL_TXN_READ_COMMITTED : settings.txn_isolation), 0);
    }
}

// ODBC accepts the translation attributes only on an open connection, so both callers come here
// after DriverConnect.
void SetTranslation(SQLHDBC hdbc, const FHSETTINGS& settings) {
    if (settings.translate_lib.empty()) {
        return;
    }
    std::string library = settings.translate_lib;
    SQLSetConnectAttr(hdbc, SQL_ATTR_TRANSLATE_LIB, OdbcText(library), SQL_NTS);
    SQLSetConnectAttr(hdbc, SQL_ATTR_TRANSLATE_OPTION, Value(settings.translate_option), 0);
}

// `out` may be null with capacity 0 when the completed string is not wanted, as for the lock
// connection.
SQLRETURN DriverConnect(SQLHDBC hdbc, std::string connection_string, SQLCHAR* out,
                        SQLSMALLINT out_capacity, SQLSMALLINT* out_length) {
#ifdef _WIN32
    // With SQL_DRIVER_COMPLETE the driver asks the user only when the string lacks something it
    // needs; the desktop is the parent of that dialog.
    SQLHWND window = GetDesktopWindow();
    SQLUSMALLINT completion = SQL_DRIVER_COMPLETE;
#else
    SQLHWND window = nullptr;  // no dialogs: the driver gets what the string holds
    SQLUSMALLINT completion = SQL_DRIVER_NOPROMPT;
#endif
    return SQLDriverConnect(hdbc, window, OdbcText(connection_string),
                            static_cast<SQLSMALLINT>(connection_string.size()), out, out_capacity,
                            out_length, completion);
}

// Only for items that ODBC returns as a 16-bit number. An empty result keeps a failed call apart
// from a real 0, which for SQL_MAX_CONCURRENT_ACTIVITIES means no known limit.
std::optional<SQLUSMALLINT> InfoNumber(SQLHDBC hdbc, SQLUSMALLINT info) {
    SQLUSMALLINT value = 0;
    SQLRETURN rc = SQLGetInfo(hdbc, info, &value, sizeof value, nullptr);
    if (!SQL_SUCCEEDED(rc)) {
        return std::nullopt;
    }
    return value;
}

std::string InfoText(SQLHDBC hdbc, SQLUSMALLINT info) {
    // Room for 256 characters and the terminator. A failed call gives an empty text, which the
    // callers cannot tell from an empty answer.
    char buffer[257] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, info, buffer, sizeof buffer, &length))) {
        return {};
    }
    return std::string(buffer);
}

// MySQL's and MariaDB's lower_case_table_names; 0 when it cannot be read.
long LowerCaseTableNames(SQLHDBC hdbc) {
    Statement statement(hdbc);
    // Each step runs only if the one before it succeeded, so no row is fetched from a statement
    // that failed.
    if (!statement.ok() ||
        !SQL_SUCCEEDED(SQLExecDirect(statement.handle(),
                                     const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(
                                         "SELECT @@lower_case_table_names")),
                                     SQL_NTS)) ||
        !statement.Fetch()) {
        return 0;
    }
    return statement.Number(1).value_or(0);
}

bool ReadTypes(FHCONNECT& connection) {
    Statement statement(connection.data);
    if (!statement.ok() || !SQL_SUCCEEDED(SQLGetTypeInfo(statement.handle(), SQL_ALL_TYPES))) {
        if (statement.ok()) {
            // These records belong to the statement handle and must be passed on before it goes.
            // If the statement could not be made, they are on the connection handle, which Connect
            // passes on.
            PassOdbcDiagnostics(*connection.env, SQL_HANDLE_STMT, statement.handle());
        }
        return false;
    }
    while (statement.Fetch()) {
        FHTYPEINFO type;
        // The numbers are the column positions ODBC fixes for SQLGetTypeInfo: 1 type name, 2 SQL
        // type, 6 create parameters, 12 auto-unique. A missing value becomes an empty name or 0.
        type.type_name = statement.Text(1).value_or("").substr(0, 127);
        type.sql_type = static_cast<std::int16_t>(statement.Number(2).value_or(0));
        type.create_params = statement.Text(6);
        // Some sources may give an empty text instead of NULL; both end as no parameters.
        if (type.create_params && type.create_params->empty()) {
            type.create_params.reset();
        }
        type.auto_unique = static_cast<std::int16_t>(statement.Number(12).value_or(0));
        connection.types.push_back(std::move(type));
    }
    return true;
}

// Serves the data and the lock connection alike. A statement that fails does not stop the ones
// after it.
void RunSessionStatements(FHCONNECT& connection, SQLHDBC hdbc) {
    for (std::string_view text : SessionStatements(connection.kind)) {
        ExecuteSessionStatement(connection, hdbc, text);
    }
}

// Guards a connection only until Connect has succeeded. It does not disconnect, and ODBC refuses
// to free a handle that is still connected, so an error path after DriverConnect must disconnect
// first.
struct ConnectionDeleter {
    void operator()(FHCONNECT* connection) const {
        if (connection->data != SQL_NULL_HDBC) {
            SQLFreeHandle(SQL_HANDLE_DBC, connection->data);
        }
        delete connection;
    }
};

FHCONNECT* Connect(DBCHANDLE queue, FHENV& env, const std::string& connection_string,
                   int share_mode) {
    std::unique_ptr<FHCONNECT, ConnectionDeleter> connection(new FHCONNECT);
    connection->env = &env;
    // Every mode but kShareNo starts as shared; for kShareDefault this is decided again once the
    // driver's abilities are known.
    connection->share = share_mode == kShareNo ? 0 : 1;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.henv, &connection->data))) {
        // Set back to null so that the deleter does not free a handle that was never made. The
        // records of a failed allocation are on the parent, the environment handle.
        connection->data = SQL_NULL_HDBC;
        PassOdbcDiagnostics(env, SQL_HANDLE_ENV, env.henv);
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "No ODBC connection handle");
        return nullptr;
    }
    SQLHDBC hdbc = connection->data;
    SetConnectAttributes(hdbc, env.settings, false);
    SQLCHAR completed[kCompletedCapacity] = {};
    SQLSMALLINT completed_length = 0;
    SQLRETURN rc =
        DriverConnect(hdbc, connection_string, completed, kCompletedCapacity, &completed_length);
    if (!SQL_SUCCEEDED(rc)) {
        PassOdbcDiagnostics(env, SQL_HANDLE_DBC, hdbc);
        return nullptr;
    }
    // Both forms are kept: MakeLockConnection tries the driver's completed string first and falls
    // back on the one given.
    connection->connection_string = connection_string;
    connection->completed = reinterpret_cast<char*>(completed);
    SetTranslation(hdbc, env.settings);
    connection->dbms_name = InfoText(hdbc, SQL_DBMS_NAME);
    connection->kind = odbc::KindOfDbms(connection->dbms_name);
    auto activities = InfoNumber(hdbc, SQL_MAX_CONCURRENT_ACTIVITIES);
    auto commit = InfoNumber(hdbc, SQL_CURSOR_COMMIT_BEHAVIOR);
    auto rollback = InfoNumber(hdbc, SQL_CURSOR_ROLLBACK_BEHAVIOR);
    // ReadTypes comes last and runs only when all three numbers could be read.
    if (!activities || !commit || !rollback || !ReadTypes(*connection)) {
        // Diagnostics go first, since the disconnect is a new call on the handle and would clear
        // them.
        PassOdbcDiagnostics(env, SQL_HANDLE_DBC, hdbc);
        SQLDisconnect(hdbc);
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "The data source does not describe itself");
        return nullptr;
    }
    // By default a connection is shared only if the driver knows no limit on active statements (0)
    // and keeps cursors open over commit and rollback. A driver that reports 1 gets share 0. A
    // mode that asks for sharing outright skips this test.
    if (share_mode == kShareDefault &&
        (*activities != 0 || *commit != kCursorPreserve || *rollback != kCursorPreserve)) {
        connection->share = 0;
    }
    connection->attributes = ParseConnectionAttributes(connection_string);
    std::string quote = InfoText(hdbc, SQL_IDENTIFIER_QUOTE_CHAR);
    // ODBC reports a blank when the source has no quoted identifiers; that and an unread value are
    // both kept as '\0'.
    connection->quote = quote.empty() || quote[0] == ' ' ? '\0' : quote[0];
    // If the driver does not tell, names are taken as case-sensitive.
    connection->column_folding =
        FoldingOfIdentifierCase(InfoNumber(hdbc, SQL_IDENTIFIER_CASE).value_or(SQL_IC_SENSITIVE));
    if (connection->kind == DbmsKind::kSqlite) {
        // SQLite compares names without regard to case, quoted or not,
        // whatever its driver reports.
        connection->column_folding = NameFolding::kAnyCase;
    }
    // Copied after the SQLite case, so that it holds for tables too, and before the MySQL case,
    // which sets the two apart.
    connection->table_folding = connection->column_folding;
    if (connection->kind == DbmsKind::kMySql) {
        // Catalog functions without a catalog search every database of the
        // server: the connection's own is named in each.
        connection->database = InfoText(hdbc, SQL_DATABASE_NAME);
        // Column names are compared without regard to case; table names as
        // the server's lower_case_table_names says, quoted or not.
        connection->column_folding = NameFolding::kAnyCase;
        connection->table_folding = FoldingOfLowerCaseTableNames(LowerCaseTableNames(hdbc));
    }
    RunSessionStatements(*connection, hdbc);
    // These run after the statements of the database kind, so where both set the same thing the
    // later one stands.
    for (std::string_view text : ReadSessionStatements(connection->kind)) {
        ExecuteSessionStatement(*connection, hdbc, text);
    }
    // From here on the environment's list holds the bare pointer, and the deleter no longer
    // applies.
    env.connections.push_back(connection.get());
    return connection.release();
}

}  // namespace

ConnectionAttributes ParseConnectionAttributes(std::string_view connection_string) {
    ConnectionAttributes attributes;
    auto context =
        attr::MakeContext(connection_string.data(), static_cast<DBCLEN>(connection_string.size()));
    attr::ATTRTOKEN token{};
    attr::Pair pair{};
    while (attr::NextPair(context, token, pair)) {
        attributes.emplace_back(std::string(pair.keyword), std::string(pair.value));
    }
    // Sorted, so that the order in the string does not matter: "A=1;B=2" and "B=2;A=1" give equal
    // lists, and GetConnection finds the same connection for both.
    std::sort(attributes.begin(), attributes.end());
    return attributes;
}

FHCONNECT* GetConnection(DBCHANDLE queue, FHENV& env, std::string_view specification) {
    FileSpecification spec = ParseFileSpecification(specification);
    ConnectionAttributes attributes = ParseConnectionAttributes(spec.connection_string);
    // A file that asks for a connection of its own never takes a shared one.
    for (FHCONNECT* connection : env.connections) {
        // Compares the parsed attributes and not the strings, so two spellings of the same pairs
        // can meet.
        if (spec.share_mode != kShareNo && connection->attributes == attributes) {
            if (connection->share == 1) {
                // Its catalog is read afresh.
                connection->snapshot.End(*connection);
                return connection;
            }
            break;
        }
    }
    return Connect(queue, env, spec.connection_string, spec.share_mode);
}

// The caller owns the handle returned, as neither the connection nor the environment records it
// here. Any failure gives SQL_NULL_HDBC.
SQLHDBC MakeLockConnection(FHCONNECT& connection) {
    const FHENV& env = *connection.env;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.henv, &hdbc))) {
        return SQL_NULL_HDBC;
    }
    SetConnectAttributes(hdbc, env.settings, true);
    // SQLite's driver waits for another program's write up to its own
    // time-out (100 s), whatever the statement asks: the lock connection's
    // is the lock time-out, named first so that it wins.
    std::string first;
    if (connection.kind == DbmsKind::kSqlite && env.settings.lock_timeout > 0) {
        // The setting is in seconds and the driver's keyword in milliseconds: 5 gives
        // "Timeout=5000;". Widening to 64 bits first keeps a large setting from overflowing.
        first = "Timeout=" + std::to_string(std::int64_t{env.settings.lock_timeout} * 1000) + ";";
    }
    // The prefix stands before both strings, so the fallback waits no longer than the first try.
    if (!SQL_SUCCEEDED(DriverConnect(hdbc, first + connection.completed, nullptr, 0, nullptr)) &&
        !SQL_SUCCEEDED(
            DriverConnect(hdbc, first + connection.connection_string, nullptr, 0, nullptr))) {
        SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
        return SQL_NULL_HDBC;
    }
    SetTranslation(hdbc, env.settings);
    RunSessionStatements(connection, hdbc);
    return hdbc;
}

bool ExecuteSessionStatement(FHCONNECT& connection, SQLHDBC hdbc, std::string_view text) {
    // The snapshot belongs to the data connection, so a statement on the lock connection leaves it
    // alone.
    if (hdbc == connection.data) {
        connection.snapshot.End(connection);
    }
    Statement statement(hdbc);
    if (!statement.ok()) {
        PassOdbcDiagnostics(*connection.env, SQL_HANDLE_DBC, hdbc);
        return false;
    }
    return statement.Execute(*connection.env, text);
}

// Searches three times, from the closest match to the loosest: by name without regard to case, by
// exact SQL type, then by length family. The pointer leads into connection.types and holds only
// while that list is unchanged. Null means that no pass found a type.
const FHTYPEINFO* FindTypeInfo(const FHCONNECT& connection, std::string_view type_name,
                               std::int16_t sql_type) {
    std::string upper = UpperCase(type_name);
    for (const FHTYPEINFO& type : connection.types) {
        if (UpperCase(type.type_name) == upper) {
            return &type;
        }
    }
    for (const FHTYPEINFO& type : connection.types) {
        if (type.sql_type == sql_type) {
            return &type;
        }
    }
    // SQLite's driver reports a BLOB column as SQL_BINARY but lists its
    // bytes types as varbinary and longvarbinary only.
    const int family = LengthFamily(sql_type);
    for (const FHTYPEINFO& type : connection.types) {
        // Family 0 stands for every type outside the three families, so without this test an
        // unknown type would match the first unrelated one. SQL_BINARY is family 3 and takes the
        // first bytes type listed, such as varbinary.
        if (family != 0 && LengthFamily(type.sql_type) == family) {
            return &type;
        }
    }
    return nullptr;
}

// Keeps the handle and not the connection, so the data connection must stay open until the scope
// ends. The snapshot is ended before the mode changes.
WritableScope::WritableScope(FHCONNECT& connection) : hdbc_(connection.data) {
    connection.snapshot.End(connection);
    SQLSetConnectAttr(hdbc_, SQL_ATTR_ACCESS_MODE, Value(SQL_MODE_READ_WRITE), 0);
}

WritableScope::~WritableScope() {
    // Returns to the mode that SetConnectAttributes gave the data connection. The mode before is
    // not remembered, so when scopes are nested the inner one ends writing for the outer one too.
    SQLSetConnectAttr(hdbc_, SQL_ATTR_ACCESS_MODE, Value(SQL_MODE_READ_ONLY), 0);
}

}  // namespace ks::fh
