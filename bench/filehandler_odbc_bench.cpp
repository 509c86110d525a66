// The peer of bench/filehandler/run: the SQL the file handler runs for WRITE,
// passes of START and READ NEXT, and READ by key, as a plain ODBC loop on the
// same table.
//   filehandler_odbc_bench <connection string> <records> [<passes>]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "runtime/filehandler/connection/odbc.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// SQL_NO_DATA passes as well, so true does not promise that a row was there. On failure only the
// first diagnostic record is printed, and `type` must match the kind of `handle`.
bool Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) {
        return true;
    }
    SQLCHAR state[6] = {};
    SQLCHAR text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length);
    std::fprintf(stderr, "%s: %s %s\n", what, state, text);
    return false;
}

// Exits on failure, so callers use the result untested; they own the statement and must free it.
// `text` is a copy because SQLPrepare takes a pointer to non-const characters.
SQLHSTMT Prepared(SQLHDBC hdbc, std::string text) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &statement);
    if (!Check(SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS),
               SQL_HANDLE_STMT, statement, "prepare")) {
        std::exit(1);
    }
    return statement;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: filehandler_odbc_bench <connection string> <records> [<passes>]\n");
        return 2;
    }
    std::string connection = argv[1];
    int n = std::atoi(argv[2]);
    int passes = argc == 4 ? std::atoi(argv[3]) : 1;
    SQLHENV henv = SQL_NULL_HENV;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv);
    // Must come before the connection handle is allocated. The version number travels in the
    // pointer argument itself.
    SQLSetEnvAttr(henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, henv, &hdbc);
    if (!Check(SQLDriverConnect(hdbc, nullptr, reinterpret_cast<SQLCHAR*>(connection.data()),
                                SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
               SQL_HANDLE_DBC, hdbc, "connect")) {
        return 1;
    }
    // The scan below demands exactly n rows, so rows of an earlier run have to go first.
    SQLHSTMT clear = Prepared(hdbc, "DELETE FROM \"BENCH\"");
    SQLExecute(clear);

    // These buffers are bound by address and shared: the insert reads them at each execute, and
    // both selects later fetch into them.
    SQLINTEGER id = 0;
    char name[31] = "Customer name";
    char amount[16] = {};
    // SQL_NTS makes the driver look for the terminator at each execute, so `amount` may change
    // length between rows.
    SQLLEN name_length = SQL_NTS;
    SQLLEN amount_length = SQL_NTS;
    SQLHSTMT insert =
        Prepared(hdbc, "INSERT INTO \"BENCH\" (\"ID\", \"NAME\", \"AMOUNT\") VALUES (?, ?, ?)");
    SQLBindParameter(insert, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &id, 0, nullptr);
    SQLBindParameter(insert, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 30, 0, name, sizeof name,
                     &name_length);
    SQLBindParameter(insert, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 9, 2, amount,
                     sizeof amount, &amount_length);
    auto start = Clock::now();
    // The loop counter is itself the bound ID parameter. Autocommit is left at ODBC's default, so
    // the time includes a commit for each row.
    for (id = 1; id <= n; ++id) {
        // Gives the amount as text with two decimals: id 7 becomes "0.07", id 12345 becomes
        // "123.45".
        std::snprintf(amount, sizeof amount, "%d.%02d", static_cast<int>(id / 100),
                      static_cast<int>(id % 100));
        if (!Check(SQLExecute(insert), SQL_HANDLE_STMT, insert, "insert")) {
            return 1;
        }
    }
    std::printf("write %.2f\n", Seconds(start));

    SQLLEN id_length = 0;
    // Lies below the lowest ID written, 1, so the scan starts at the first row.
    SQLINTEGER first = 0;
    SQLHSTMT scan = Prepared(hdbc,
                             "SELECT \"ID\",\"NAME\",\"AMOUNT\" FROM \"BENCH\" WHERE \"ID\" >= ? "
                             "ORDER BY \"ID\" ASC");
    SQLBindParameter(scan, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &first, 0, nullptr);
    SQLBindCol(scan, 1, SQL_C_SLONG, &id, 0, &id_length);
    SQLBindCol(scan, 2, SQL_C_CHAR, name, sizeof name, &name_length);
    SQLBindCol(scan, 3, SQL_C_CHAR, amount, sizeof amount, &amount_length);
    start = Clock::now();
    for (int pass = 0; pass < passes; ++pass) {
        int rows = 0;
        if (!Check(SQLExecute(scan), SQL_HANDLE_STMT, scan, "scan")) {
            return 1;
        }
        // The end of the rows and an error both stop this loop; the row count below tells them
        // apart.
        while (SQL_SUCCEEDED(SQLFetch(scan))) {
            ++rows;
        }
        // Closes the cursor but keeps the prepared statement and its bindings. With the cursor
        // still open, the next execute would be refused.
        SQLFreeStmt(scan, SQL_CLOSE);
        if (rows != n) {
            std::fprintf(stderr, "read %d rows\n", rows);
            return 1;
        }
    }
    // The total over all passes, not the time of one.
    std::printf("next  %.2f\n", Seconds(start));

    SQLINTEGER key = 0;
    SQLHSTMT by_key =
        Prepared(hdbc, "SELECT \"ID\",\"NAME\",\"AMOUNT\" FROM \"BENCH\" WHERE \"ID\" = ?");
    SQLBindParameter(by_key, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &key, 0, nullptr);
    SQLBindCol(by_key, 1, SQL_C_SLONG, &id, 0, &id_length);
    SQLBindCol(by_key, 2, SQL_C_CHAR, name, sizeof name, &name_length);
    SQLBindCol(by_key, 3, SQL_C_CHAR, amount, sizeof amount, &amount_length);
    // The fixed seed gives the same key sequence in each run with the same n.
    std::mt19937 random(7);
    start = Clock::now();
    for (int i = 0; i < n; ++i) {
        // Maps the random number to 1..n, the IDs written above: with n = 1000, 5003 gives key 4.
        // A missing row is therefore an error.
        key = static_cast<SQLINTEGER>(random() % static_cast<unsigned>(n)) + 1;
        SQLExecute(by_key);
        if (!SQL_SUCCEEDED(SQLFetch(by_key))) {
            std::fprintf(stderr, "no row %d\n", static_cast<int>(key));
            return 1;
        }
        SQLFreeStmt(by_key, SQL_CLOSE);
    }
    std::printf("key   %.2f\n", Seconds(start));
    // Statements go before the disconnect, and the connection before its environment, as ODBC
    // requires.
    for (SQLHSTMT statement : {clear, insert, scan, by_key}) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
    SQLDisconnect(hdbc);
    SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
    SQLFreeHandle(SQL_HANDLE_ENV, henv);
    return 0;
}
