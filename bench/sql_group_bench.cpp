// A GROUP BY over 100,000 rows with its set functions,
//
//   SELECT GK, COUNT(*), SUM(GV), AVG(GV), MAX(GV) FROM GB GROUP BY GK
//
// (1,000 groups), and a correlated subquery whose group table is filled
// again for every outer row, over 2,000 to 32,000 outer rows,
//
//   SELECT COUNT(*) FROM OUTR O
//   WHERE 0 < (SELECT COUNT(*) FROM SMALL I WHERE I.SK = O.OK)
//
// run by the engine over temporary files, each statement prepared from its
// text and run in a session as a program runs it, beside SQLite running the
// same queries over in-memory tables of the same rows. Each figure is the
// best of 5 runs, from preparing the query to its last row read:
// source rows per second, and microseconds per outer row (flat while the
// emptying of the table between passes stays independent of the passes
// before).
//
// Usage: sql_group_bench [rows] (default 100,000)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr int kGroups = 1000;
const char* const kQuery = "SELECT GK, COUNT(*), SUM(GV), AVG(GV), MAX(GV) FROM GB GROUP BY GK";
const char* const kCorrelated =
    "SELECT COUNT(*) FROM OUTR O WHERE 0 < (SELECT COUNT(*) FROM SMALL I WHERE I.SK = O.OK)";

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int RunSqlite(sqlite3* db, const char* query) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) {
        return -1;
    }
    int groups = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            sqlite3_column_double(statement, i);
        }
        ++groups;
    }
    sqlite3_finalize(statement);
    return groups;
}

void FillSqlite(sqlite3* db, const char* create, const char* insert_text, int rows,
                int (*first)(int), int (*second)(int)) {
    sqlite3_exec(db, create, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, insert_text, -1, &insert, nullptr);
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_int(insert, 1, first(i));
        if (second != nullptr) {
            sqlite3_bind_int(insert, 2, second(i));
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

struct Best {
    double engine = 1e30;
    double peer = 1e30;
    int engine_rows = 0;
    int peer_rows = 0;
};

Best Measure(ks::bench::BenchEngine& engine, sqlite3* db, const char* query) {
    Best best;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        best.engine_rows = static_cast<int>(engine.Count(query));
        best.engine = std::min(best.engine, Since(start));
        start = Clock::now();
        best.peer_rows = RunSqlite(db, query);
        best.peer = std::min(best.peer, Since(start));
    }
    return best;
}

int Group(int i) {
    return i % kGroups;
}
int Same(int i) {
    return i;
}
int Seventh(int i) {
    return i % 7;
}
int Third(int i) {
    return i % 3 + 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    ks::bench::BenchEngine engine;
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);

    if (!engine.MakeSeed() || !engine.Exec("CREATE TABLE GB (GK INTEGER, GV INTEGER)") ||
        !engine.Generate("GB", "MOD(n, " + std::to_string(kGroups) + "), n", rows)) {
        std::printf("the GROUP BY could not be set up\n");
        return 1;
    }
    FillSqlite(db, "CREATE TABLE GB (GK INTEGER, GV INTEGER)", "INSERT INTO GB VALUES (?, ?)", rows,
               Group, Same);
    Best group = Measure(engine, db, kQuery);
    std::printf("GROUP BY of %d rows into %d groups (COUNT, SUM, AVG, MAX)\n", rows, kGroups);
    std::printf("  engine: %10.0f rows/s (%d groups)\n", rows / group.engine, group.engine_rows);
    std::printf("  SQLite: %10.0f rows/s (%d groups)\n", rows / group.peer, group.peer_rows);
    std::printf("  ratio (time, engine / SQLite): %.2fx\n", group.engine / group.peer);

    std::printf("Correlated COUNT(*) subquery, per outer row\n");
    if (!engine.Exec("CREATE TABLE SMALL (SK INTEGER)") ||
        !engine.Generate("SMALL", "MOD(n, 3) + 1", 3)) {
        std::printf("the correlated query could not be set up\n");
        return 1;
    }
    FillSqlite(db, "CREATE TABLE SMALL (SK INTEGER)", "INSERT INTO SMALL VALUES (?)", 3, Third,
               nullptr);
    for (int outer : {2000, 8000, 32000}) {
        sqlite3_exec(db, "DROP TABLE IF EXISTS OUTR", nullptr, nullptr, nullptr);
        FillSqlite(db, "CREATE TABLE OUTR (OK INTEGER)", "INSERT INTO OUTR VALUES (?)", outer,
                   Seventh, nullptr);
        if (!engine.Exec("CREATE TABLE OUTR (OK INTEGER)") ||
            !engine.Generate("OUTR", "MOD(n, 7)", outer)) {
            std::printf("the correlated query could not be set up\n");
            return 1;
        }
        Best sub = Measure(engine, db, kCorrelated);
        std::printf("  %6d outer rows: engine %7.2f us, SQLite %7.2f us (%.2fx)\n", outer,
                    sub.engine / outer * 1e6, sub.peer / outer * 1e6, sub.engine / sub.peer);
        if (!engine.Exec("DROP TABLE OUTR")) {
            return 1;
        }
    }
    sqlite3_close(db);
    return 0;
}
