// A statement handle of a connection, freed with its owner, and its column readers.
#include "runtime/filehandler/connection/odbcstatement.h"

#include "runtime/filehandler/messages/errorlog.h"

namespace ks::fh {

Statement::Statement(SQLHDBC hdbc) {
    // A failed allocation is not reported here; it leaves the null handle that ok() tests, and
    // Execute and Fetch then return false.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &handle_))) {
        handle_ = SQL_NULL_HSTMT;
    }
}

Statement::~Statement() {
    if (handle_ != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    }
}

bool Statement::Execute(const FHENV& env, std::string_view text) {
    if (!ok()) {
        return false;
    }
    std::string copy(text);
    SQLRETURN rc = SQLExecDirect(handle_, OdbcText(copy), static_cast<SQLINTEGER>(copy.size()));
    // SQL_NO_DATA is what an UPDATE or DELETE that touches no row returns, so it counts as
    // success.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) {
        // Closing discards any result set, so Fetch cannot read rows after Execute. With no cursor
        // open the call merely returns an error, which is ignored.
        SQLCloseCursor(handle_);
        return true;
    }
    PassOdbcDiagnostics(env, SQL_HANDLE_STMT, handle_);
    return false;
}

bool Statement::Fetch() {
    return ok() && SQL_SUCCEEDED(SQLFetch(handle_));
}

std::optional<std::string> Statement::Text(SQLUSMALLINT column) {
    std::string value;
    char buffer[512];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(handle_, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) {
            return value;
        }
        if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) {
            return std::nullopt;
        }
        // The indicator gives the bytes left before this call, and a full buffer holds 511 of them
        // plus a NUL. A 1200-byte value arrives as 511, 511 and 178, with indicators 1200, 689 and
        // 178.
        bool more = rc == SQL_SUCCESS_WITH_INFO &&
                    (indicator == SQL_NO_TOTAL || indicator >= SQLLEN{sizeof buffer});
        value.append(buffer, more ? sizeof buffer - 1 : static_cast<size_t>(indicator));
        if (!more) {
            return value;
        }
    }
}

std::optional<std::int32_t> Statement::Number(SQLUSMALLINT column) {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(handle_, column, SQL_C_SLONG, &value, 0, &indicator);
    // Null and a failed read both give nullopt, so callers cannot tell them apart.
    if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace ks::fh
