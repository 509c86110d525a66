// A filter expression of 8 operators, compiled for the statement virtual
// machine, over 10,000,000 rows of values in memory, beside the same
// expression compiled by SQLite over an in-memory table of the same values:
//
//   a + b > 1000 AND ABS(b - c) < 5000 AND s LIKE 'a%b%'
//
// (two additions, two comparisons, a scalar function, LIKE and two ANDs).
// Each side's per-row cost of the expression is its filtered count less its
// bare scan: for the machine, the loop that hands each row's values to the
// code (as the row fetcher binds a table's columns) and runs it, less the
// same loop without the code; for SQLite, `SELECT count(*) FROM t WHERE
// <expression>` less `SELECT count(*) FROM t WHERE rowid > 0`, a scan that
// steps every row without reading its columns. Both count the same rows.
//
// Usage: sql_filter_bench [rows [machine]] (default 10,000,000 rows; with
// "machine" only the machine's side runs, for a profiler)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/filter.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/machine/references.h"
#include "lib/sqloperators/predicate.h"
#include "lib/sqloperators/scalarfn.h"

namespace {

constexpr int kRounds = 5;

struct Table {
    std::vector<std::int32_t> a, b, c;
    std::vector<std::uint16_t> s;  // index into `texts`
    std::vector<std::string> texts;
};

Table MakeTable(std::size_t rows) {
    Table t;
    std::mt19937 random(31);
    for (int i = 0; i < 1000; ++i) {
        std::string text(5 + random() % 11, ' ');
        for (char& ch : text) {
            ch = static_cast<char>('a' + random() % 5);
        }
        t.texts.push_back(text);
    }
    t.a.resize(rows);
    t.b.resize(rows);
    t.c.resize(rows);
    t.s.resize(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        t.a[i] = static_cast<std::int32_t>(random() % 1000);
        t.b[i] = static_cast<std::int32_t>(random() % 10000);
        t.c[i] = static_cast<std::int32_t>(random() % 10000);
        t.s[i] = static_cast<std::uint16_t>(random() % t.texts.size());
    }
    return t;
}

double Seconds(const std::function<void()>& work) {
    auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// ---- the statement virtual machine ----

class Filter {
  public:
    explicit Filter(DBCHANDLE queue) : queue_(queue), exec_(DBCCreateExecObjectS(queue)) {
        Compile();
        unit_ = DBCCreateRunUnitS(queue_, exec_);
        DBCRunUnitResolveReferenceS(queue_, unit_, ks::sql::machine::kExecutionTimeReference,
                                    &now_);
        for (DBCLEN column : {a_, b_, c_, s_}) {
            columns_.push_back(static_cast<DBCVALUE*>(DBCGetDataAddressS(queue_, unit_, column)));
        }
    }
    ~Filter() {
        DBCDestroyRunUnitS(queue_, unit_);
        DBCDestroyExecObjectS(queue_, exec_);
    }

    // The row's values into the bound column values, as a fetch leaves them.
    void Bind(const Table& t, std::size_t row) {
        columns_[0]->data.i = t.a[row];
        columns_[1]->data.i = t.b[row];
        columns_[2]->data.i = t.c[row];
        const std::string& text = t.texts[t.s[row]];
        columns_[3]->data.string.data = const_cast<char*>(text.data());
        columns_[3]->data.string.length = static_cast<DBCLEN>(text.size());
    }

    bool Accepts() {
        bool accepted = false;
        DBCExecConditionS(queue_, unit_, 0, &accepted);
        return accepted;
    }

  private:
    DBCLEN Value(const DBCVALUE& v) {
        return DBCExecObjectAddInitializedDataS(queue_, exec_, sizeof v, alignof(DBCVALUE), &v);
    }
    DBCLEN Result() {
        return DBCExecObjectAddDataS(queue_, exec_, sizeof(DBCVALUE), alignof(DBCVALUE));
    }
    void Push(DBCLEN offset) { SQLGeneratePushAddressS(queue_, exec_, offset); }
    DBCLEN PushInt(std::intptr_t i) {
        DBCEXECINTPTR cell{};
        cell.i = i;
        return SQLGeneratePushS(queue_, exec_, &cell);
    }
    void Call(DBCEXECPROC op) { SQLGenerateCallExternalS(queue_, exec_, op); }

    // What the compiler writes for the expression.
    void Compile() {
        DBCVALUE integer{};
        integer.type = DBC_VALUE_INTEGER;
        DBCVALUE text{};
        text.type = DBC_VALUE_CHAR;
        a_ = Value(integer);
        b_ = Value(integer);
        c_ = Value(integer);
        s_ = Value(text);
        DBCVALUE k1000 = integer;
        k1000.data.i = 1000;
        DBCVALUE k5000 = integer;
        k5000.data.i = 5000;
        static char pattern_text[] = "a%b%";
        DBCVALUE pattern = text;
        pattern.data.string.data = pattern_text;
        pattern.data.string.length = 4;
        // a + b > 1000
        Push(a_);
        Push(b_);
        Push(Result());
        Call(DMExecuteAddS);
        Push(Value(k1000));
        PushInt(ks::sql::kCompareGreater);
        Call(DMExecuteComparisonS);
        // ABS(b - c) < 5000
        Push(b_);
        Push(c_);
        Push(Result());
        Call(DMExecuteSubtractS);
        PushInt(1);
        Push(Result());
        DBCLEN time = PushInt(0);
        DBCExecObjectAddReferenceS(queue_, exec_, ks::sql::machine::kExecutionTimeReference,
                                   time + 1);
        PushInt(ks::sql::kFnAbs);
        Call(DMExecuteFunctionS);
        Push(Value(k5000));
        PushInt(ks::sql::kCompareLess);
        Call(DMExecuteComparisonS);
        Call(DMExecuteAndS);
        // s LIKE 'a%b%'
        Push(s_);
        Push(Value(pattern));
        PushInt(0);
        PushInt(0);
        Call(DMExecuteLikeS);
        Call(DMExecuteAndS);
        SQLGenerateStopS(queue_, exec_);
    }

    DBCHANDLE queue_;
    PEXECOBJECT exec_;
    PRUNUNIT unit_ = nullptr;
    DBCTIMESTAMP now_{2024, 1, 1, 0, 0, 0, 0};
    DBCLEN a_ = 0, b_ = 0, c_ = 0, s_ = 0;
    std::vector<DBCVALUE*> columns_;
};

// ---- SQLite ----

void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3* LoadSqlite(const Table& t) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(":memory:", &db), db, "open");
    Check(sqlite3_exec(db, "CREATE TABLE t(a INTEGER, b INTEGER, c INTEGER, s TEXT)", nullptr,
                       nullptr, nullptr),
          db, "create");
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &insert, nullptr), db,
          "prepare");
    for (std::size_t i = 0; i < t.a.size(); ++i) {
        const std::string& text = t.texts[t.s[i]];
        sqlite3_bind_int(insert, 1, t.a[i]);
        sqlite3_bind_int(insert, 2, t.b[i]);
        sqlite3_bind_int(insert, 3, t.c[i]);
        sqlite3_bind_text(insert, 4, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        Check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    return db;
}

std::int64_t Count(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
    Check(sqlite3_step(statement), db, sql);
    std::int64_t count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000;
    bool machine_only = argc > 2 && std::string(argv[2]) == "machine";
    Table table = MakeTable(rows);

    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    Filter filter(queue);
    sqlite3* db = machine_only ? nullptr : LoadSqlite(table);
    const char* filtered =
        "SELECT count(*) FROM t WHERE a + b > 1000 AND abs(b - c) < 5000 AND s LIKE 'a%b%'";
    const char* bare = "SELECT count(*) FROM t WHERE rowid > 0";
    std::int64_t ours = 0;
    std::int64_t ours_scanned = 0;
    std::int64_t theirs = 0;
    std::int64_t theirs_scanned = 0;
    // The best of each, the four taking turns so that the machine's load
    // falls on all of them alike.
    double machine_total = 1e30;
    double machine_bare = 1e30;
    double sqlite_total = 1e30;
    double sqlite_bare = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        machine_total = std::min(machine_total, Seconds([&] {
                                     ours = 0;
                                     for (std::size_t row = 0; row < rows; ++row) {
                                         filter.Bind(table, row);
                                         ours += filter.Accepts() ? 1 : 0;
                                     }
                                 }));
        machine_bare = std::min(machine_bare, Seconds([&] {
                                    ours_scanned = 0;
                                    for (std::size_t row = 0; row < rows; ++row) {
                                        filter.Bind(table, row);
                                        ours_scanned += 1;
                                    }
                                }));
        if (db != nullptr) {
            sqlite_total = std::min(sqlite_total, Seconds([&] { theirs = Count(db, filtered); }));
            sqlite_bare = std::min(sqlite_bare, Seconds([&] { theirs_scanned = Count(db, bare); }));
        }
    }
    bool failed = DBCGetMsgCodeS(queue) < 0;
    auto per_row = [rows](double seconds) { return seconds * 1e9 / static_cast<double>(rows); };
    if (db == nullptr) {
        std::printf("machine: %.1f ns/row with the filter, %.1f bare, %lld rows match\n",
                    per_row(machine_total), per_row(machine_bare), static_cast<long long>(ours));
        return failed ? 1 : 0;
    }
    sqlite3_close(db);

    double ours_ns = per_row(machine_total - machine_bare);
    double theirs_ns = per_row(sqlite_total - sqlite_bare);
    std::printf("rows %zu, matching: machine %lld, SQLite %lld%s\n", rows,
                static_cast<long long>(ours), static_cast<long long>(theirs),
                ours == theirs && !failed ? "" : "  MISMATCH");
    std::printf("machine: %.1f ns/row with the filter, %.1f ns/row bare scan\n",
                per_row(machine_total), per_row(machine_bare));
    std::printf("SQLite:  %.1f ns/row with the filter, %.1f ns/row bare scan (%lld rows)\n",
                per_row(sqlite_total), per_row(sqlite_bare),
                static_cast<long long>(theirs_scanned));
    std::printf("expression per row: machine %.1f ns, SQLite %.1f ns, ratio %.2f\n", ours_ns,
                theirs_ns, ours_ns / theirs_ns);
    return ours == theirs && !failed && ours_scanned == theirs_scanned ? 0 : 1;
}
