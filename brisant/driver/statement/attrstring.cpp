// The statement attribute string: the statement's and the connection's
// settings as the SQL engine reads them. Every value is written so that it
// reads back as one value: one holding a separator or a brace is wrapped in
// braces, and one whose braces do not pair up is refused, so that no value
// (a cursor name is the application's text) can add a pair of its own.
#include <string>
#include <string_view>

#include "brisant/driver/statement/statement.h"
#include "lib/dbc/attrtoken.h"
#include "lib/dbc/messages.h"
#include "lib/dbc/msgqueue.h"

namespace ks::driver {

namespace {

// The longest string the engine takes, without its terminator.
constexpr std::size_t kAttributeCapacity = 4095;

bool Append(DBCHANDLE queue, std::string& out, const char* key, std::string_view value) {
    if (!ks::attr::BracesPairUp(value)) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, DBCMSG_INVALID_ARGUMENT_S, key);
        return false;
    }
    ks::attr::AppendPair(out, key, value);
    return true;
}

const char* IsolationLevel(SQLUINTEGER isolation) {
    constexpr SQLUINTEGER kCommittedOrStricter =
        SQL_TXN_SERIALIZABLE | SQL_TXN_REPEATABLE_READ | SQL_TXN_READ_COMMITTED;
    return (isolation & kCommittedOrStricter) != 0 ? "ReadCommitted" : "ReadUncommitted";
}

}  // namespace

bool BuildStatementAttributes(DRVSTMTDATA& statement, std::string& out) {
    DBCHANDLE queue = statement.queue.get();
    const DRVCONNDATA& connection = *statement.connection;
    const DRVCONNSETTINGS& settings = connection.settings;
    out.clear();
    out.reserve(256);
    bool ok = true;
    if (connection.environment->ignore_crlf) {
        ok = Append(queue, out, "IgnoreCRLF", "Yes");
    }
    ok = ok && Append(queue, out, "FileType",
                      settings.file_type.empty() ? "Undefined" : settings.file_type);
    if (ok && !settings.y2k_split.empty()) {
        ok = Append(queue, out, "Y2KSplit", settings.y2k_split);
    }
    if (ok && !settings.variables.empty()) {
        // Always in braces, whatever it holds.
        ok = ks::attr::BracesPairUp(settings.variables);
        if (ok) {
            out += (out.empty() ? "" : ";") + ("Variables={" + settings.variables + "}");
        } else {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, DBCMSG_INVALID_ARGUMENT_S, "Variables");
        }
    }
    ok = ok && Append(queue, out, "IsolationLevel", IsolationLevel(connection.txn_isolation));
    ok = ok && Append(queue, out, "Autocommit",
                      connection.autocommit == SQL_AUTOCOMMIT_OFF ? "Off" : "On");
    ok = ok && Append(queue, out, "Timeout",
                      std::to_string(static_cast<SQLLEN>(statement.query_timeout)));
    if (ok && !settings.environment.empty()) {
        ok = Append(queue, out, "Environment", settings.environment);
    }
    ok = ok && Append(queue, out, "CursorName", statement.cursor_name);
    const bool scrollable_type =
        statement.cursor_type == SQL_CURSOR_DYNAMIC || statement.cursor_type == SQL_CURSOR_STATIC;
    if (ok && scrollable_type && statement.cursor_scrollable == SQL_SCROLLABLE) {
        ok = Append(queue, out, "Scrollable", "Yes");
    }
    if (ok && !statement.catalog_query && statement.max_rows != 0) {
        ok = Append(queue, out, "MaxRows", std::to_string(statement.max_rows));
    }
    if (ok && !settings.compliant_sql.empty()) {
        ok = Append(queue, out, "CompliantSql", settings.compliant_sql);
    }
    if (ok && out.size() > kAttributeCapacity) {
        // Cut, it would lose or change pairs.
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Statement attributes too long");
        ok = false;
    }
    return ok;
}

}  // namespace ks::driver
