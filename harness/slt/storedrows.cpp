// SQLite over the rows the engine stores.
#include "harness/slt/storedrows.h"

#include <cstddef>
#include <map>

#include "harness/slt/sqltokens.h"

#ifdef KS_HAVE_SQLITE
#include <sqlite3.h>

#include <memory>

#include "harness/slt/sqliterows.h"
#endif

namespace ks::slt {
namespace {

// Callers pass only the first word of a type, which is enough for DOUBLE PRECISION or DECIMAL(8,
// 2).
bool IsNumericType(const Token& t) {
    static const char* const kNumeric[] = {"INTEGER", "INT",     "SMALLINT", "TINYINT", "BIGINT",
                                           "REAL",    "FLOAT",   "DOUBLE",   "NUMERIC", "DECIMAL"};
    for (const char* name : kNumeric) {
        if (t.Is(name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Judges by the text of the script alone, without running it: CREATE TABLE statements fill the two
// maps, and each INSERT with VALUES is checked against what was declared before it. It stops at
// the first plain NULL meant for a numeric column.
bool WritesNumericNulls(const sqlshell::Script& script) {
    std::map<std::string, std::map<std::string, bool>> numeric;  // table: column: numeric
    std::map<std::string, std::vector<std::string>> order;       // table: its columns
    for (const sqlshell::ScriptRecord& record : script.records) {
        if (record.kind != sqlshell::RecordKind::kStatement) {
            continue;
        }
        const Tokens t = Tokenize(record.sql);
        if (t.size() > 4 && t[0].Is("CREATE") && t[1].Is("TABLE") && t[3].Is("(")) {
            for (const auto& [first, last] : ListItems(t, 3)) {
                // A column needs at least a name and a type. Table constraints that start with
                // PRIMARY or UNIQUE are not columns and would shift the positions in `order`.
                if (last - first >= 2 && t[first].kind == Token::Kind::kWord &&
                    !t[first].Is("PRIMARY") && !t[first].Is("UNIQUE")) {
                    numeric[t[2].upper][t[first].upper] = IsNumericType(t[first + 1]);
                    order[t[2].upper].push_back(t[first].upper);
                }
            }
            continue;
        }
        if (t.size() < 5 || !t[0].Is("INSERT") || !t[1].Is("INTO")) {
            continue;
        }
        const std::string& table = t[2].upper;
        // A copy, because a column list in the INSERT replaces it below and the table's own order
        // must stay as declared.
        std::vector<std::string> columns = order[table];
        std::size_t i = 3;
        if (t[i].Is("(")) {
            columns.clear();
            for (const auto& [first, last] : ListItems(t, i)) {
                columns.push_back(t[first].upper);
            }
            i = ClosingParen(t, i) + 1;
        }
        // Without a closing parenthesis `i` is already past the end, so the size is tested first.
        // An INSERT that takes its rows from a SELECT is passed over here.
        if (i >= t.size() || !t[i].Is("VALUES")) {
            continue;
        }
        // Adding 2 steps over the ")" and the comma. In INSERT INTO t VALUES (1, 'x'), (NULL, 'y')
        // the first row opens at token 4 and closes at 8, so the next one opens at 10.
        for (++i; i < t.size() && t[i].Is("("); i = ClosingParen(t, i) + 2) {
            const auto values = ListItems(t, i);
            for (std::size_t v = 0; v < values.size() && v < columns.size(); ++v) {
                const auto [first, last] = values[v];
                // Only a value that is the single word NULL counts, not an expression containing
                // it. A column that was never declared is entered as false and so is not numeric.
                if (last - first == 1 && t[first].Is("NULL") && numeric[table][columns[v]]) {
                    return true;
                }
            }
            if (ClosingParen(t, i) + 1 >= t.size()) {
                break;
            }
        }
    }
    return false;
}

#ifdef KS_HAVE_SQLITE

namespace {

// SQLite refuses to close a database that still has open statements, so every Statement must be
// gone before its Database is destroyed.
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The length is passed along because a string_view need not end in a zero byte. Null stands for a
// statement that SQLite did not accept.
Statement Prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// Parameter numbers start at 1. A cell of any other kind gives false, which makes CopyRows give up
// instead of storing something else.
bool Bind(sqlite3_stmt* s, int number, const sqlshell::Cell& cell) {
    using Kind = sqlshell::Cell::Kind;
    switch (cell.kind) {
        case Kind::kInteger:
            return sqlite3_bind_int64(s, number, cell.integer) == SQLITE_OK;
        case Kind::kReal:
            return sqlite3_bind_double(s, number, cell.real) == SQLITE_OK;
        case Kind::kText:
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding does
            // not depend on the cell's lifetime.
            return sqlite3_bind_text(s, number, cell.text.data(), static_cast<int>(cell.text.size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK;
        case Kind::kNull:
            return sqlite3_bind_null(s, number) == SQLITE_OK;
        default:
            return false;
    }
}

// The engine's rows of `table` into SQLite's table of that name.
bool CopyRows(sqlshell::Engine& engine, sqlite3* db, const std::string& table) {
    const sqlshell::Outcome rows = engine.Run("SELECT * FROM " + table);
    if (rows.error || !rows.has_rows) {
        return false;
    }
    // One placeholder per column the engine returned: 3 columns give VALUES (?, ?, ?). If SQLite's
    // table has another number of columns, preparing fails and nothing is copied.
    std::string insert = "INSERT INTO " + table + " VALUES (";
    for (int i = 0; i < rows.columns; ++i) {
        insert += i == 0 ? "?" : ", ?";
    }
    const Statement statement = Prepare(db, insert + ")");
    if (statement == nullptr) {
        return false;
    }
    for (const sqlshell::Row& row : rows.rows) {
        // A statement that has been stepped must be reset before it takes new bindings. Reset
        // keeps the old values, but each parameter of the next row is bound again.
        sqlite3_reset(statement.get());
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!Bind(statement.get(), static_cast<int>(i + 1), row[i])) {
                return false;
            }
        }
        if (sqlite3_step(statement.get()) != SQLITE_DONE) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool StoredRowsJudgeAvailable() {
    return true;
}

// Builds a database in memory for this one query, fills each table right after creating it and
// asks SQLite. An empty result means no verdict, which AgreesOverStoredRows treats as not
// agreeing.
std::optional<sqlshell::Outcome> AnswerOverStoredRows(sqlshell::Engine& engine,
                                                      const std::vector<std::string>& definitions,
                                                      std::string_view query) {
    sqlite3* opened = nullptr;
    if (sqlite3_open(":memory:", &opened) != SQLITE_OK) {
        // A failed open can still hand back a handle, which has to be closed.
        sqlite3_close(opened);
        return std::nullopt;
    }
    const Database db(opened);
    for (const std::string& definition : definitions) {
        if (sqlite3_exec(db.get(), definition.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            continue;  // dropped again later, or refused by SQLite as well
        }
        const Tokens t = Tokenize(definition);
        // Views have no rows of their own to copy. A table that cannot be copied in full ends the
        // attempt, since an answer over missing rows would prove nothing.
        if (t.size() > 2 && t[1].Is("TABLE") && !CopyRows(engine, db.get(), t[2].text)) {
            return std::nullopt;
        }
    }
    sqlshell::Outcome answer = RunOnSqlite(db.get(), query);
    if (answer.error || !answer.has_rows) {
        return std::nullopt;
    }
    return answer;
}

#else

// Built without SQLite, this keeps numeric_nulls_ false in FileRun, so the stub below is not
// reached from there and such queries count as failures.
bool StoredRowsJudgeAvailable() {
    return false;
}

std::optional<sqlshell::Outcome> AnswerOverStoredRows(sqlshell::Engine&,
                                                      const std::vector<std::string>&,
                                                      std::string_view) {
    return std::nullopt;
}

#endif

}  // namespace ks::slt
