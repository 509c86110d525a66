/*
 * Each object owns one private in-memory SQLite database from constructor to destructor, so tables
 * made by one Run are there for the next and vanish with the object. Run prepares a statement,
 * steps it to its end, copies the values of each row into typed cells, and turns a failure to
 * prepare or to step into an error outcome.
 */
#include "tests/difftest/sqlitepeer.h"

#include <sqlite3.h>

namespace ks::difftest {

using sqlshell::Cell;
using sqlshell::Outcome;

SqlitePeer::SqlitePeer() {
    sqlite3_open(":memory:", &db_);
}

SqlitePeer::~SqlitePeer() {
    sqlite3_close(db_);
}

Outcome SqlitePeer::Run(std::string_view sql) {
    Outcome outcome;
    sqlite3_stmt* statement = nullptr;
    // The length goes along because a string_view need not end in a NUL.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
        outcome.error = true;
        outcome.messages.push_back({"", sqlite3_errmsg(db_), true});
        return outcome;
    }
    outcome.columns = sqlite3_column_count(statement);
    outcome.has_rows = outcome.columns > 0;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        sqlshell::Row row;
        for (int i = 0; i < outcome.columns; ++i) {
            Cell cell;
            // Asked for each value, not once per column: SQLite types values, so a column may
            // change type between rows.
            switch (sqlite3_column_type(statement, i)) {
                case SQLITE_INTEGER:
                    cell.kind = Cell::Kind::kInteger;
                    cell.integer = sqlite3_column_int64(statement, i);
                    break;
                case SQLITE_FLOAT:
                    cell.kind = Cell::Kind::kReal;
                    cell.real = sqlite3_column_double(statement, i);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    cell.kind = Cell::Kind::kText;
                    cell.text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                    break;
            }
            row.push_back(std::move(cell));
        }
        outcome.rows.push_back(std::move(row));
    }
    // Rows read before a failing step stay in the outcome beside the error.
    if (code != SQLITE_DONE) {
        outcome.error = true;
        outcome.messages.push_back({"", sqlite3_errmsg(db_), true});
    }
    sqlite3_finalize(statement);
    return outcome;
}

}  // namespace ks::difftest
