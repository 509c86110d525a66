// Statement texts shared by reads, changes and locks, parameter binding, prepared statements.
#include "runtime/filehandler/sql/sqltext.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "lib/odbc/diagnostics.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/connection/odbcstatement.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/sql/sqlquote.h"

namespace ks::fh {

namespace {

// Enough of a diagnostic's text to tell its kind: only codes count here.
constexpr std::size_t kShortDiagnostic = 8;

}  // namespace

std::string QuotedName(const FHFILE& file, std::string_view name) {
    // OPEN refused every name that cannot be quoted.
    return QuoteIdentifier(name, file.connection->quote).value_or("");
}

std::string TableReference(const FHFILE& file) {
    std::string text;
    if (!file.name.schema.empty()) {
        text = QuotedName(file, file.name.schema) + ".";
    }
    return text + QuotedName(file, file.name.table);
}

std::string ColumnReference(const FHFILE& file, const FHFIELD& field) {
    // An expression enters the statement as it stands, without quoting.
    return field.expression.empty() ? QuotedName(file, field.column) : field.expression;
}

namespace {

// The casts matter: std::toupper is undefined for negative values other than EOF, which a plain
// `char` beyond ASCII can have.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool WritesColumn(const FHFILE& file, size_t field) {
    const FHFIELD& f = file.fields[field];
    // Only a type of the column's own name says it generates values; MySQL
    // and MariaDB mark every integer type so, whether the column increments
    // or not: there the record-definition file's AutoUnique decides alone.
    const FHTYPEINFO* type = file.type_infos[field];
    // A column without type information counts as not generated.
    bool generated = type != nullptr && type->auto_unique != 0 &&
                     file.dbms_kind != DbmsKind::kMySql &&
                     EqualNoCase(type->type_name, f.type_name);
    return file.c_types[field] != 0 && f.expression.empty() && !f.column.empty() &&
           !f.auto_unique && !generated;
}

std::string KeyConditions(const FHFILE& file, std::span<const FHVALUE> values) {
    return KeyConditions(file, file.row_key, values);
}

// A NULL needs IS NULL because "= NULL" is never true in SQL. Values 5, NULL, 7 for a, b, c give "
// WHERE a = ? AND b IS NULL AND c = ?", with two markers only. `fields` must not be empty, or a
// bare WHERE remains, and `values` needs an element for each field.
std::string KeyConditions(const FHFILE& file, std::span<const std::uint16_t> fields,
                          std::span<const FHVALUE> values) {
    std::string text = " WHERE ";
    for (size_t i = 0; i < fields.size(); ++i) {
        text += i == 0 ? "" : " AND ";
        text += ColumnReference(file, file.fields[fields[i]]);
        text += values[i].is_null() ? " IS NULL" : " = ?";
    }
    return text;
}

SQLRETURN BindValue(SQLHSTMT statement, SQLUSMALLINT number, const FHFIELD& field, FHVALUE& value) {
    // Some catalogs report a decimal's scale as its size: the field's length
    // bounds it from below.
    SQLULEN size =
        std::max<SQLULEN>(static_cast<SQLULEN>(std::max(field.column_size, 0)), field.length);
    // A value of fixed length goes without length: some drivers read an
    // indicator of 0 as an empty value.
    SQLLEN* indicator = value.is_null() || !value.buffer.empty() ? &value.indicator : nullptr;
    // ODBC keeps the addresses of the data and the indicator and reads them at execution, so
    // `value` must neither move nor go away before then.
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, value.c_type, field.sql_type, size,
                            field.decimal_digits, value.data(), value.buffer_length, indicator);
}

SQLUSMALLINT BindKeyValues(const FHFILE& file, SQLHSTMT statement, SQLUSMALLINT first,
                           std::span<FHVALUE> values) {
    return BindKeyValues(file, file.row_key, statement, first, values);
}

// Skips the same values for which KeyConditions writes no marker, so both must be given the same
// fields and the same NULLs. With `first` 3 and values 5, NULL, 7, parameters 3 and 4 are bound
// and 5 is returned.
SQLUSMALLINT BindKeyValues(const FHFILE& file, std::span<const std::uint16_t> fields,
                           SQLHSTMT statement, SQLUSMALLINT first, std::span<FHVALUE> values) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!values[i].is_null()) {
            BindValue(statement, first++, file.fields[fields[i]], values[i]);
        }
    }
    return first;
}

TableResult ExecuteForOneRow(const FHFILE& file, SQLHSTMT statement) {
    SQLRETURN rc = SQLExecute(statement);
    if (SQL_SUCCEEDED(rc)) {
        rc = SQLFetch(statement);
    }
    // SQL_NO_DATA can come from the fetch or from the execution itself; either way it means no
    // row, not a failure.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        // The diagnostics are read before the statement is closed, since the next ODBC call on the
        // handle discards them.
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_STMT, statement);
        SQLFreeStmt(statement, SQL_CLOSE);
        return kResultOdbcFailed;
    }
    // SQL_CLOSE drops the cursor but keeps the prepared statement and its bindings for another
    // execution.
    SQLFreeStmt(statement, SQL_CLOSE);
    return rc == SQL_NO_DATA ? kResultNoRow : kResultOk;
}

bool IsLockTimeout(const FHFILE& file, SQLSMALLINT handle_type, SQLHANDLE handle) {
    bool timeout = false;
    odbc::ForEachDiagnostic(
        handle_type, handle, kShortDiagnostic, [&](const odbc::Diagnostic& diagnostic) {
            // The callback returns false on a match, so that a later record does not overwrite the
            // result.
            timeout = IsLockTimeoutDiagnostic(file.dbms_kind, diagnostic.state, diagnostic.native);
            return !timeout;
        });
    return timeout;
}

bool IsIntegrityFailure(SQLHSTMT statement) {
    auto first = odbc::ReadDiagnostic(SQL_HANDLE_STMT, statement, 1, kShortDiagnostic);
    // Only record 1 counts; without any record the answer is false.
    return first && (first->state.starts_with("23") || first->native == 19);
}

// The store must go before its connection is closed: SQLDisconnect frees the statements on it, and
// the handles here would be stale.
StatementStore::~StatementStore() {
    for (auto& [text, statement] : statements_) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
}

// Statements are found by text alone. A hit ignores `hdbc` and `locking_concurrency`, so one store
// must serve one connection, and a text must always be asked for with the same concurrency.
SQLHSTMT StatementStore::Get(const FHENV& env, SQLHDBC hdbc, const std::string& text,
                             bool locking_concurrency) {
    if (auto found = statements_.find(text); found != statements_.end()) {
        return Again(found->second);
    }
    handed_out_ = true;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &statement))) {
        PassOdbcDiagnostics(env, SQL_HANDLE_DBC, hdbc);
        return SQL_NULL_HSTMT;
    }
    // A driver that changes the concurrency asked for (01S02) takes no lock.
    if (locking_concurrency &&
        SQLSetStmtAttr(statement, SQL_ATTR_CONCURRENCY,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_CONCUR_LOCK)),
                       0) != SQL_SUCCESS) {
        PassOdbcDiagnostics(env, SQL_HANDLE_STMT, statement);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return SQL_NULL_HSTMT;
    }
    // SQLPrepare takes a pointer to non-const text, so it gets a copy.
    std::string copy = text;
    if (!SQL_SUCCEEDED(
            SQLPrepare(statement, OdbcText(copy), static_cast<SQLINTEGER>(copy.size())))) {
        PassOdbcDiagnostics(env, SQL_HANDLE_STMT, statement);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return SQL_NULL_HSTMT;
    }
    // Only a fully prepared statement is stored. Each failure above frees its handle, so the next
    // Get with that text starts afresh.
    statements_.emplace(text, statement);
    return statement;
}

// Executing again with a cursor still open would fail, and old bindings would still point at the
// previous caller's values. SQL_CLOSE does nothing when no cursor is open.
SQLHSTMT StatementStore::Again(SQLHSTMT statement) {
    handed_out_ = true;
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeStmt(statement, SQL_RESET_PARAMS);
    return statement;
}

// The flag only tells whether any statement was handed out since the last call; if so, every
// stored one is closed. They stay prepared and can be fetched again with Get.
void StatementStore::CloseAll() {
    if (!handed_out_) {
        return;
    }
    handed_out_ = false;
    for (auto& [text, statement] : statements_) {
        SQLFreeStmt(statement, SQL_CLOSE);
    }
}

}  // namespace ks::fh
