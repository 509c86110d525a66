// One statement's run through an executor: reports, errors, statement handles, host variables.
#include "runtime/esql/execute/run.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "lib/base/text/ebcdic.h"
#include "lib/dbc/messages/msgqueue.h"
#include "runtime/esql/execute/hosttext.h"
#include "runtime/esql/hostvars/binding.h"
#include "runtime/esql/layout/sqlca.h"
#include "runtime/esql/process/report.h"

namespace ks::esql {

namespace {

// Takes one embedded statement through the steps its executors have in common, with the SQLCA as
// the single place where every outcome lands. Driver results go through Report to Fill, which
// reads the diagnostics of the handle; errors raised by the run time go through the message queue
// instead. A step that fails has already filled the SQLCA when it returns false, null or no value,
// so its caller only has to stop. The flags taken from the block decide how the program's bytes
// are translated and how SQLCA fields are written.
void SetAttribute(SQLHSTMT statement, SQLINTEGER attribute, std::uint32_t value) {
    // ODBC takes integer attributes in the pointer argument itself, so the value is widened to
    // pointer size before the cast and nothing is dereferenced.
    SQLSetStmtAttr(statement, attribute,
                   reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(value)), 0);
}

}  // namespace

// The casts to unsigned char are required: toupper is undefined for negative char values, which
// bytes above 127 can be.
bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The opening parenthesis counts as a separator, so "(SELECT 1)" gives "SELECT" and "VALUES(1)"
// gives "VALUES". A text made of separators alone gives an empty word.
std::string FirstWord(std::string_view sql) {
    constexpr std::string_view kSeparators = " \t\r\n(";
    size_t start = sql.find_first_not_of(kSeparators);
    if (start == std::string_view::npos) {
        return {};
    }
    sql.remove_prefix(start);
    return std::string(sql.substr(0, sql.find_first_of(kSeparators)));
}

// Keeps references only, so all four objects must outlive the Run. The flags are copied once, so a
// later change in the block does not reach this Run.
Run::Run(SqlcaImage& sqlca, BlockImage& block, Environment& environment, CallContext& context)
    : sqlca_(sqlca),
      block_(block),
      flags_(FlagsOf(block)),
      environment_(environment),
      context_(context) {}

void Run::Fill(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle) {
    // Tested first because kRaised is negative like a driver error, while its message lies in the
    // queue and the handle has no record of it.
    if (rc == kRaised) {
        RaiseQueued();
        return;
    }
    FillFromOdbc(sqlca_, flags_, environment_.settings, rc, handle_type, handle);
    if (rc < 0) {
        NoteLostConnection(handle_type, handle);
    }
}

// Keeps the first failure only: once lost is set, later errors leave it alone. Environment handles
// say nothing about the current connection and are passed over.
void Run::NoteLostConnection(SQLSMALLINT handle_type, SQLHANDLE handle) {
    // Statements run on the current connection; a connection handle counts
    // only when it is the current one's (not one that is still connecting).
    Connection* connection = environment_.current;
    if (connection == nullptr || connection->lost || handle_type == SQL_HANDLE_ENV ||
        (handle_type == SQL_HANDLE_DBC && handle != connection->connection)) {
        return;
    }
    // Read before asking: any call on the connection handle clears its records.
    std::optional<odbc::Diagnostic> failure =
        odbc::ReadDiagnostic(handle_type, handle, 1, kMessageCapacity);
    SQLUINTEGER dead = SQL_CD_FALSE;
    // A driver that cannot answer counts as a living connection; only a clear SQL_CD_TRUE marks it
    // lost.
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(connection->connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0,
                                         nullptr)) ||
        dead != SQL_CD_TRUE) {
        return;
    }
    // The driver's own record is preferred; the general 08S01 text serves when none could be read.
    connection->lost =
        failure ? std::move(*failure)
                : odbc::Diagnostic{"08S01", 0, "[KESTRUM][ESQL Runtime]Communication link failure"};
}

bool Run::Report(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle) {
    if (rc == SQL_SUCCESS) {
        return true;
    }
    if (rc == SQL_SUCCESS_WITH_INFO) {
        // A warning must not overwrite an error that an earlier step of the same statement left in
        // the SQLCA.
        if (!HasFailed(sqlca_)) {
            Fill(rc, handle_type, handle);
        }
        return true;
    }
    Fill(rc, handle_type, handle);
    // Callers take false to mean that the SQLCA shows an error, so a result that filled in none is
    // turned into SQLCODE -1 here.
    if (!HasFailed(sqlca_)) {
        // A result that is neither success nor a diagnosed error.
        std::string text = "[KESTRUM][ESQL Runtime]Unexpected ODBC result " + std::to_string(rc);
        WriteSqlca(sqlca_, flags_, SqlcaOutcome{-1, "HY000", text});
    }
    return false;
}

void Run::Raise(const char* state, const char* text) {
    esql::Raise(sqlca_, flags_, environment_.settings, queue(), state, text);
}

void Run::RaiseQueued() {
    FillFromQueue(sqlca_, flags_, environment_.settings, queue());
}

Connection* Run::Current() {
    if (environment_.current == nullptr) {
        Raise("HY000", "Connection not open");
    }
    return environment_.current;
}

// The caller owns the returned handle; nothing here frees it. When allocation fails there is no
// statement to ask, so the diagnostics are read from the connection.
SQLHSTMT Run::NewStatement(Connection& connection) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection.connection, &statement);
    if (!SQL_SUCCEEDED(rc)) {
        Fill(rc, SQL_HANDLE_DBC, connection.connection);
        return SQL_NULL_HSTMT;
    }
    const EsqlSettings& settings = environment_.settings;
    SetAttribute(statement, SQL_ATTR_CONCURRENCY, settings.concurrency);
    SetAttribute(statement, SQL_ATTR_CURSOR_SCROLLABLE, settings.cursor_scrollable);
    SetAttribute(statement, SQL_ATTR_CURSOR_SENSITIVITY, settings.cursor_sensitivity);
    SetAttribute(statement, SQL_ATTR_CURSOR_TYPE, settings.cursor_type);
    // Zero means not set for the keyset size and the query timeout; the driver then keeps its own
    // default.
    if (settings.keyset_size != 0) {
        SetAttribute(statement, SQL_ATTR_KEYSET_SIZE, settings.keyset_size);
    }
    if (settings.query_timeout != 0) {
        SetAttribute(statement, SQL_ATTR_QUERY_TIMEOUT, settings.query_timeout);
    }
    return statement;
}

// Translates a copy, so the program's storage stays in its own character set.
std::string Run::TextIn(const unsigned char* bytes, std::size_t length) const {
    std::string text(reinterpret_cast<const char*>(bytes), length);
    if (flags_ & kFlagEbcdic) {
        ks_ebc2asc(text.data(), static_cast<int32_t>(text.size()));
    } else {
        OemTextIn(text);
    }
    return text;
}

std::optional<std::string> Run::HostText(int number, bool keep_blanks) {
    auto found = context_.parameters.find(number);
    if (found == context_.parameters.end()) {
        Raise("07002", "Dynamic parameter missing");
        return std::nullopt;
    }
    const HostVar& var = found->second;
    // Only character variables hold text; a packed or binary number would come out as meaningless
    // bytes.
    if (var.c_type != SQL_C_CHAR) {
        Raise("HY000", "Value has an incompatible type");
        return std::nullopt;
    }
    std::string text = TextIn(var.address, static_cast<size_t>(var.length));
    if (!keep_blanks) {
        // Trimming follows translation because the blank compared with is the run time's. For an
        // all-blank text the search gives npos, npos + 1 wraps to 0, and the text becomes empty.
        text.erase(text.find_last_not_of(' ') + 1);
    }
    return text;
}

bool Run::BindInputs(SQLHSTMT statement, int first, HostVars& parameters) {
    for (int number = first;; ++number) {
        auto found = parameters.find(number);
        if (found == parameters.end()) {
            return true;
        }
        // ODBC numbers start at 1 wherever the host variables start: with first = 3, variables 3
        // and 4 become parameters 1 and 2. The map's own entry is bound, since the driver reads
        // its buffers only at execution.
        auto odbc_number = static_cast<SQLUSMALLINT>(number - first + 1);
        SQLRETURN rc = BindHostVar(queue(), statement, odbc_number, found->second, flags_);
        if (!ReportStatement(rc, statement)) {
            return false;
        }
    }
}

// Stops at the first failure, so targets before the failing column already hold values of the new
// row.
bool Run::MoveTargets(SQLHSTMT statement, int count, HostVars& targets) {
    for (int number = 1; number <= count; ++number) {
        auto found = targets.find(number);
        if (found == targets.end()) {
            Raise("07002", "Dynamic parameter missing");
            return false;
        }
        SQLRETURN rc = MoveColumn(queue(), statement, static_cast<SQLUSMALLINT>(number),
                                  found->second, flags_);
        if (!ReportStatement(rc, statement)) {
            return false;
        }
    }
    return true;
}

void Run::StoreRowCount(SQLHSTMT statement, std::string_view first_word) {
    SQLLEN rows = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(statement, &rows))) {
        rows = 0;
    }
    SetRowCount(sqlca_, flags_, rows);
    // Only an exact 0 means that no row was touched; a driver that does not know the count gives
    // -1, which leaves the SQLCODE alone. An error already shown is kept as well.
    if (rows == 0 && !HasFailed(sqlca_) &&
        (SameWord(first_word, "UPDATE") || SameWord(first_word, "DELETE"))) {
        SetNoData(sqlca_, flags_);
    }
}

std::string Run::CursorName() const {
    std::string name = TextIn(block_.cursor, sizeof block_.cursor);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// Follows the text character by character in three states, so a double quote inside a string
// literal is never taken for a delimiter. With # as the quote, "a" = '"' becomes #a# = '"'.
std::string ConvertDelimiters(std::string_view text, char quote) {
    if (quote == '"') {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + 16);
    enum class In { kText, kLiteral, kName } in = In::kText;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (in) {
            case In::kText:
                if (c == '\'') {
                    in = In::kLiteral;
                    out += c;
                } else if (c == '"') {
                    in = In::kName;
                    out += quote;
                } else {
                    out += c;
                }
                break;
            case In::kLiteral:
                out += c;
                if (c == '\'') {
                    // A doubled apostrophe is part of the literal. Both are copied at once, or the
                    // second would seem to open a new literal.
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        out += text[++i];
                    } else {
                        in = In::kText;
                    }
                }
                break;
            case In::kName:
                if (c == '"') {
                    // A doubled double quote stands for one inside the name and needs no doubling
                    // between other delimiters: "x""y" becomes #x"y#.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        out += '"';
                        ++i;
                    } else {
                        out += quote;
                        in = In::kText;
                    }
                } else if (c == quote) {
                    // The new delimiter inside a name has to be doubled, or it would end the name
                    // early: "a#b" becomes #a##b#.
                    out += quote;
                    out += quote;
                } else {
                    out += c;
                }
                break;
        }
    }
    return out;
}

}  // namespace ks::esql
