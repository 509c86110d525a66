// SQLite's rows as the shell's cells.
#include "harness/slt/sqliterows.h"

#include <sqlite3.h>

namespace ks::slt {
namespace {

// Goes by the type SQLite reports for this value, not by the column's declared type, so one column
// can give different kinds from row to row. A NULL leaves the cell as constructed, and a blob is
// taken as text.
sqlshell::Cell CellOf(sqlite3_stmt* s, int column) {
    sqlshell::Cell cell;
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            cell.kind = sqlshell::Cell::Kind::kInteger;
            cell.integer = sqlite3_column_int64(s, column);
            break;
        case SQLITE_FLOAT:
            cell.kind = sqlshell::Cell::Kind::kReal;
            cell.real = sqlite3_column_double(s, column);
            break;
        case SQLITE_NULL:
            break;
        default: {
            cell.kind = sqlshell::Cell::Kind::kText;
            // The text is fetched before its length, because fetching may convert the value and
            // change its byte count. The explicit length keeps zero bytes inside the text.
            const auto* text = sqlite3_column_text(s, column);
            cell.text.assign(text != nullptr ? reinterpret_cast<const char*>(text) : "",
                             static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
            break;
        }
    }
    return cell;
}

sqlshell::Outcome Failed(sqlite3* db) {
    sqlshell::Outcome outcome;
    outcome.error = true;
    outcome.messages.push_back({"", sqlite3_errmsg(db), true});
    return outcome;
}

}  // namespace

sqlshell::Outcome RunOnSqlite(sqlite3* db, std::string_view sql) {
    sqlshell::Outcome kept;
    // Moving the row out of the sink is allowed because the stepping overload clears and refills
    // it before each use.
    sqlshell::Outcome run =
        RunOnSqlite(db, sql, [&kept](sqlshell::Row& row) { kept.rows.push_back(std::move(row)); });
    run.rows = std::move(kept.rows);
    return run;
}

sqlshell::Outcome RunOnSqlite(sqlite3* db, std::string_view sql, const sqlshell::RowSink& sink) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return Failed(db);
    }
    sqlshell::Outcome outcome;
    outcome.columns = sqlite3_column_count(statement);
    outcome.has_rows = outcome.columns > 0;
    int step = SQLITE_ROW;
    sqlshell::Row row;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        row.clear();
        row.reserve(static_cast<std::size_t>(outcome.columns));
        for (int i = 0; i < outcome.columns; ++i) {
            row.push_back(CellOf(statement, i));
        }
        sink(row);
    }
    sqlite3_finalize(statement);
    // The loop also ends on an error, so the sink may already have received rows when a failed
    // outcome is returned.
    if (step != SQLITE_DONE) {
        return Failed(db);
    }
    if (!outcome.has_rows) {
        outcome.rowcount = sqlite3_changes(db);
    }
    return outcome;
}

}  // namespace ks::slt
