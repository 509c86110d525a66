#include "runtime/filehandler/sql/sqltext.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/connection/odbcstatement.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/sql/sqlquote.h"

namespace ks::fh {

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
    return field.expression.empty() ? QuotedName(file, field.column) : field.expression;
}

namespace {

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
    bool generated = type != nullptr && type->auto_unique != 0 && file.dbms_kind != kDbmsMySql &&
                     EqualNoCase(type->type_name, f.type_name);
    return file.c_types[field] != 0 && f.expression.empty() && !f.column.empty() &&
           !f.auto_unique && !generated;
}

std::string KeyConditions(const FHFILE& file, std::span<const FHVALUE> values) {
    return KeyConditions(file, file.row_key, values);
}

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
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, value.c_type, field.sql_type, size,
                            field.decimal_digits, value.data(), value.buffer_length, indicator);
}

SQLUSMALLINT BindKeyValues(const FHFILE& file, SQLHSTMT statement, SQLUSMALLINT first,
                           std::span<FHVALUE> values) {
    return BindKeyValues(file, file.row_key, statement, first, values);
}

SQLUSMALLINT BindKeyValues(const FHFILE& file, std::span<const std::uint16_t> fields,
                           SQLHSTMT statement, SQLUSMALLINT first, std::span<FHVALUE> values) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!values[i].is_null()) {
            BindValue(statement, first++, file.fields[fields[i]], values[i]);
        }
    }
    return first;
}

bool IsLockTimeout(const FHFILE& file, SQLSMALLINT handle_type, SQLHANDLE handle) {
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[8] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc =
            SQLGetDiagRec(handle_type, handle, record, state, &native, text, sizeof text, &length);
        if (!SQL_SUCCEEDED(rc)) {
            return false;
        }
        std::string_view code(reinterpret_cast<const char*>(state));
        switch (file.dbms_kind) {
            case kDbmsMySql:
                if (native == 1205 || native == 3572) {
                    return true;
                }
                break;
            case kDbmsPostgreSql:
                if (code == "55P03" || code == "57014") {
                    return true;
                }
                break;
            case kDbmsSqlite:
                if (native == 5 || native == 6) {  // SQLITE_BUSY, SQLITE_LOCKED
                    return true;
                }
                break;
            default:
                break;
        }
        if (code.starts_with("HYT")) {
            return true;
        }
    }
}

bool IsIntegrityFailure(SQLHSTMT statement) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[8] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, text,
                                     sizeof text, &length))) {
        return false;
    }
    return std::strncmp(reinterpret_cast<const char*>(state), "23", 2) == 0 || native == 19;
}

StatementStore::~StatementStore() {
    for (auto& [text, statement] : statements_) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
}

SQLHSTMT StatementStore::Get(const FHENV& env, SQLHDBC hdbc, const std::string& text) {
    handed_out_ = true;
    if (auto found = statements_.find(text); found != statements_.end()) {
        SQLFreeStmt(found->second, SQL_CLOSE);
        SQLFreeStmt(found->second, SQL_RESET_PARAMS);
        return found->second;
    }
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &statement))) {
        PassOdbcDiagnostics(env, SQL_HANDLE_DBC, hdbc);
        return SQL_NULL_HSTMT;
    }
    std::string copy = text;
    if (!SQL_SUCCEEDED(
            SQLPrepare(statement, OdbcText(copy), static_cast<SQLINTEGER>(copy.size())))) {
        PassOdbcDiagnostics(env, SQL_HANDLE_STMT, statement);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return SQL_NULL_HSTMT;
    }
    statements_.emplace(text, statement);
    return statement;
}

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
