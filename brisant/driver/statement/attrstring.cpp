// The statement attribute string: the statement's and the connection's
// settings as the SQL engine reads them. Every value is written so that it
// reads back as one value: one holding a separator or a brace is wrapped in
// braces, and one whose braces do not pair up is refused, so that no value
// (a cursor name is the application's text) can add a pair of its own.
#include <string>
#include <string_view>

#include "brisant/driver/statement/statement.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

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

AttributeInputs StatementAttributeInputs(const DRVSTMTDATA& statement) {
    const DRVCONNDATA& connection = *statement.connection;
    const DRVCONNSETTINGS& settings = connection.settings;
    AttributeInputs in;
    in.ignore_crlf = connection.environment->ignore_crlf;
    in.file_type = settings.file_type;
    in.y2k_split = settings.y2k_split;
    in.variables = settings.variables;
    in.environment = settings.environment;
    in.compliant_sql = settings.compliant_sql;
    in.cursor_name = statement.cursor_name;
    in.isolation = connection.txn_isolation;
    in.autocommit = connection.autocommit;
    in.query_timeout = statement.query_timeout;
    const bool scrollable_type =
        statement.cursor_type == SQL_CURSOR_DYNAMIC || statement.cursor_type == SQL_CURSOR_STATIC;
    in.scrollable = scrollable_type && statement.cursor_scrollable == SQL_SCROLLABLE;
    in.max_rows = statement.catalog_query ? 0 : statement.max_rows;
    return in;
}

bool BuildStatementAttributes(DBCHANDLE queue, const AttributeInputs& in, std::string& out) {
    out.clear();
    out.reserve(256);
    bool ok = true;
    if (in.ignore_crlf) {
        ok = Append(queue, out, "IgnoreCRLF", "Yes");
    }
    ok = ok && Append(queue, out, "FileType", in.file_type.empty() ? "Undefined" : in.file_type);
    if (ok && !in.y2k_split.empty()) {
        ok = Append(queue, out, "Y2KSplit", in.y2k_split);
    }
    if (ok && !in.variables.empty()) {
        // Always in braces, whatever it holds.
        ok = ks::attr::BracesPairUp(in.variables);
        if (ok) {
            out += (out.empty() ? "" : ";") + ("Variables={" + in.variables + "}");
        } else {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, DBCMSG_INVALID_ARGUMENT_S, "Variables");
        }
    }
    ok = ok && Append(queue, out, "IsolationLevel", IsolationLevel(in.isolation));
    ok = ok && Append(queue, out, "Autocommit", in.autocommit == SQL_AUTOCOMMIT_OFF ? "Off" : "On");
    ok = ok && Append(queue, out, "Timeout", std::to_string(static_cast<SQLLEN>(in.query_timeout)));
    if (ok && !in.environment.empty()) {
        ok = Append(queue, out, "Environment", in.environment);
    }
    ok = ok && Append(queue, out, "CursorName", in.cursor_name);
    if (ok && in.scrollable) {
        ok = Append(queue, out, "Scrollable", "Yes");
    }
    if (ok && in.max_rows != 0) {
        ok = Append(queue, out, "MaxRows", std::to_string(in.max_rows));
    }
    if (ok && !in.compliant_sql.empty()) {
        ok = Append(queue, out, "CompliantSql", in.compliant_sql);
    }
    if (ok && out.size() > kAttributeCapacity) {
        // Cut, it would lose or change pairs.
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Statement attributes too long");
        ok = false;
    }
    return ok;
}

}  // namespace ks::driver
