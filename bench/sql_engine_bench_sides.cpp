// The engine and SQLite sides of the engine benchmark.
#include "bench/sql_engine_bench_sides.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

#include "harness/slt/sqliterows.h"
#include "lib/datasrc/recordsread.h"
#include "tools/sqlshell/shellengine.h"

namespace ks::bench {
namespace {

// FNV-1a over `bytes`, continued from `hash`.
std::uint64_t Fold(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte above 127 would otherwise widen to a
        // negative number and flip the upper bits of the hash. The product wraps modulo 2^64.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

// A number as an integer both sides give alike: to a millionth below
// 10^12 (a sum or an average may differ in its last bits), whole above.
std::int64_t NumberKey(double value) {
    // 0.1 + 0.2 and 0.3 both become 300000. The limit keeps the scaled value below 10^18, which
    // fits 64 bits.
    return std::fabs(value) < 1e12 ? std::llround(value * 1e6) : static_cast<std::int64_t>(value);
}

// Each cell goes in as a kind letter, its value and a closing bar, so NULL differs from an empty
// text, and the texts "ab", "c" hash other bytes than "a", "bc". Integers and reals share the
// letter n, so 5 on one side equals 5.0 on the other.
std::uint64_t RowHash(const sqlshell::Row& row) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const sqlshell::Cell& cell : row) {
        switch (cell.kind) {
            case sqlshell::Cell::Kind::kInteger:
            case sqlshell::Cell::Kind::kReal: {
                const std::int64_t key = NumberKey(cell.kind == sqlshell::Cell::Kind::kReal
                                                       ? cell.real
                                                       : static_cast<double>(cell.integer));
                // The letter and the eight bytes of the key. The view is given its length because
                // the key may contain zero bytes.
                char bytes[sizeof key + 1] = {'n'};
                std::memcpy(bytes + 1, &key, sizeof key);
                hash = Fold(hash, std::string_view(bytes, sizeof bytes));
                break;
            }
            case sqlshell::Cell::Kind::kText:
                hash = Fold(Fold(hash, "t"), cell.text);
                break;
            case sqlshell::Cell::Kind::kNull:
                hash = Fold(hash, "z");
                break;
            case sqlshell::Cell::Kind::kUndefined:
                hash = Fold(hash, "u");
                break;
        }
        hash = Fold(hash, "|");
    }
    return hash;
}

// A sink counting the rows of `run` and adding their hashes to its digest.
sqlshell::RowSink Counter(StatementRun& run) {
    // Adding makes the digest independent of row order, which may differ between the sides, and
    // still counts duplicates. The sink holds a reference, so `run` must outlive it.
    return [&run](sqlshell::Row& row) {
        ++run.rows;
        run.digest += RowHash(row);
    };
}

// The rows a change touched, or those the sink counted.
void Finish(const sqlshell::Outcome& outcome, StatementRun& run) {
    run.ok = !outcome.error;
    // A statement without a result set has nothing for the sink to count, so its row count comes
    // from the outcome.
    if (!outcome.has_rows) {
        run.rows = outcome.rowcount;
    }
}

}  // namespace

EngineSide::EngineSide(const std::string& file_type) : name_("engine " + file_type) {
    sqlshell::ShellOptions options;
    options.file_type = file_type;
    options.catalog_type = "temp";
    engine_ = std::make_unique<sqlshell::LocalEngine>(options);
    // A failed open does not throw; the object exists with the reason in failure_.
    if (!engine_->ok()) {
        failure_ = engine_->messages().empty() ? "the catalog did not open"
                                               : engine_->messages().front().text;
    }
}

EngineSide::~EngineSide() = default;

sqlshell::Outcome EngineSide::Query(std::string_view sql) {
    return engine_->Run(sql);
}

StatementRun EngineSide::Run(std::string_view sql) {
    // The counter is a running total, so the statement's reads are the difference around the call.
    const std::uint64_t before = datasrc::ThreadRecordsRead();
    StatementRun run;
    const sqlshell::Outcome outcome = engine_->Run(sql, Counter(run));
    run.reads = static_cast<long>(datasrc::ThreadRecordsRead() - before);
    Finish(outcome, run);
    // Keeps the first message marked as an error and passes over the others.
    for (const sqlshell::Message& message : outcome.messages) {
        if (message.error) {
            run.error = message.state + " " + message.text;
            break;
        }
    }
    return run;
}

bool EngineSide::Begin() {
    engine_->SetAutocommit(false);
    return true;
}

// Autocommit comes back on even when ending the transaction failed, so later statements don't run
// inside one; the result still tells of the failure.
bool EngineSide::Commit() {
    const bool ended = engine_->EndTransaction();
    engine_->SetAutocommit(true);
    return ended;
}

bool EngineSide::Reconnect() {
    return engine_->NewSession();
}

SqliteSide::SqliteSide(const std::string& path)
    : name_(path == ":memory:" ? "SQLite memory" : "SQLite file"), path_(path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) != SQLITE_OK) {
        failure_ = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    }
}

// The setting belongs to the connection, so synced_ remembers it for Reconnect to apply again.
bool SqliteSide::SyncCommits() {
    synced_ = true;
    return sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteSide::Begin() {
    return sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteSide::Commit() {
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// An in-memory database lives as long as its connection: it stays.
bool SqliteSide::Reconnect() {
    if (path_ == ":memory:") {
        return true;
    }
    // Statements must be finalized by now, since sqlite3_close refuses a connection that still has
    // some.
    sqlite3_close(db_);
    db_ = nullptr;
    return sqlite3_open(path_.c_str(), &db_) == SQLITE_OK &&
           sqlite3_exec(db_, synced_ ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteSide::~SqliteSide() {
    // Closing a null handle does nothing, so this also holds after an open that gave none.
    sqlite3_close(db_);
}

// Every row is made the shell's cells, as on the engine's side.
StatementRun SqliteSide::Run(std::string_view sql) {
    StatementRun run;
    // `reads` is not set on this side: the records counter is the engine's.
    const sqlshell::Outcome outcome = slt::RunOnSqlite(db_, sql, Counter(run));
    Finish(outcome, run);
    if (outcome.error && !outcome.messages.empty()) {
        run.error = outcome.messages.front().text;
    }
    return run;
}

// Adds all rows or none, through one prepared statement in one transaction. The first row sets the
// number of parameters, so every row must have as many cells: three cells give VALUES (?, ?, ?).
bool SqliteSide::Insert(std::string_view table, const std::vector<sqlshell::Row>& rows) {
    if (rows.empty()) {
        return true;
    }
    std::string sql = "INSERT INTO " + std::string(table) + " VALUES (";
    for (std::size_t i = 0; i < rows.front().size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
    }
    sql += ")";
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) {
        return false;
    }
    bool ok = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const sqlshell::Row& row : rows) {
        for (std::size_t i = 0; ok && i < row.size(); ++i) {
            // SQLite numbers parameters from 1.
            const int at = static_cast<int>(i) + 1;
            const sqlshell::Cell& cell = row[i];
            if (cell.kind == sqlshell::Cell::Kind::kInteger) {
                sqlite3_bind_int64(insert, at, cell.integer);
            } else if (cell.kind == sqlshell::Cell::Kind::kReal) {
                sqlite3_bind_double(insert, at, cell.real);
            } else if (cell.kind == sqlshell::Cell::Kind::kText) {
                // SQLITE_STATIC makes SQLite use the text in place, without a copy; `rows`
                // outlives the statement, so the bytes stay valid.
                sqlite3_bind_text(insert, at, cell.text.data(), static_cast<int>(cell.text.size()),
                                  SQLITE_STATIC);
            } else {
                // Null and undefined cells are both stored as NULL.
                sqlite3_bind_null(insert, at);
            }
        }
        // The reset is needed before the next row can be bound. After a failure `ok` stays false,
        // and the remaining rows are neither bound nor run.
        ok = ok && sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    // Finalized first, so the statement is no longer active when the transaction ends.
    sqlite3_finalize(insert);
    // A ROLLBACK that succeeds still returns false through `ok`.
    return sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK &&
           ok;
}

}  // namespace ks::bench
