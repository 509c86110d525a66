// A plain ODBC connection of a test, to make tables, fill them and count
// their rows beside the file handler.
#pragma once

#include <string>

#include "runtime/filehandler/connection/odbc.h"

namespace ks::test {

class OdbcSession {
  public:
    OdbcSession() = default;
    ~OdbcSession() {
        if (connected_) {
            SQLDisconnect(hdbc_);
        }
        if (hdbc_ != SQL_NULL_HDBC) {
            SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
        }
        if (henv_ != SQL_NULL_HENV) {
            SQLFreeHandle(SQL_HANDLE_ENV, henv_);
        }
    }
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    bool Connect(std::string connection) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv_))) {
            return false;
        }
        SQLSetEnvAttr(henv_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, henv_, &hdbc_))) {
            return false;
        }
        connected_ = SQL_SUCCEEDED(
            SQLDriverConnect(hdbc_, nullptr, reinterpret_cast<SQLCHAR*>(connection.data()), SQL_NTS,
                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        return connected_;
    }

    // `name` in double quotes, embedded ones doubled.
    static std::string Quoted(const std::string& name) {
        std::string quoted = "\"";
        for (char c : name) {
            quoted += c == '"' ? "\"\"" : std::string(1, c);
        }
        return quoted + "\"";
    }

    bool Exec(std::string sql) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc_, &statement))) {
            return false;
        }
        SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    }

    // The rows of the table; -1 when it cannot be counted.
    int Count(const std::string& table) { return Number("SELECT COUNT(*) FROM " + Quoted(table)); }

    // The first column of the first row of `query` as a number; -1 when
    // there is none.
    int Number(std::string query) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc_, &statement))) {
            return -1;
        }
        SQLINTEGER number = -1;
        if (SQL_SUCCEEDED(
                SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(statement))) {
            SQLGetData(statement, 1, SQL_C_SLONG, &number, 0, nullptr);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return number;
    }

  private:
    SQLHENV henv_ = SQL_NULL_HENV;
    SQLHDBC hdbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

}  // namespace ks::test
