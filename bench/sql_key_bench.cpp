// Reading through key plans: 20,000 key lookups driven by the rows of an
// outer table, and a range of 2,000 rows, over 200,000 rows on a temporary
// file; the same queries over an unkeyed copy; beside SQLite running the
// same joins and ranges over an indexed in-memory table. The engine's
// statements are prepared from their text and run in a session, as a
// program runs them.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/bench_engine.h"
#include "lib/datasrc/recordsread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 200000;
constexpr int kLookups = 20000;
constexpr int kRange = 2000;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Run {
    double seconds = 1e30;
    long rows = 0;
    std::uint64_t reads = 0;
};

// The best of three executions of the query, each prepared from its text
// and its rows fetched to the end.
Run Execute(ks::bench::BenchEngine& engine, const std::string& sql) {
    Run run;
    for (int round = 0; round < 3; ++round) {
        const std::uint64_t before = ks::datasrc::ThreadRecordsRead();
        const auto start = Clock::now();
        const long rows = engine.Count(sql);
        run.seconds = std::min(run.seconds, Since(start));
        run.rows = rows;
        run.reads = ks::datasrc::ThreadRecordsRead() - before;
    }
    return run;
}

Run Peer(sqlite3* db, const std::string& sql) {
    Run run;
    for (int round = 0; round < 3; ++round) {
        sqlite3_stmt* statement = nullptr;
        const auto start = Clock::now();
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        long rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
        }
        sqlite3_finalize(statement);
        run.seconds = std::min(run.seconds, Since(start));
        run.rows = rows;
    }
    return run;
}

void Print(const char* what, const Run& keyed, const Run* unkeyed, const Run& peer) {
    std::printf("%s: by key %.2f ms (%ld rows, %llu records read)", what, keyed.seconds * 1e3,
                keyed.rows, static_cast<unsigned long long>(keyed.reads));
    if (unkeyed != nullptr) {
        std::printf("; unkeyed %.2f ms (%llu records read)", unkeyed->seconds * 1e3,
                    static_cast<unsigned long long>(unkeyed->reads));
    }
    std::printf("; sqlite %.2f ms (%ld rows): %.2fx\n", peer.seconds * 1e3, peer.rows,
                keyed.seconds / peer.seconds);
}

}  // namespace

int main() {
    ks::bench::BenchEngine engine;
    const std::string spread = "MOD(n * 7, " + std::to_string(kRows) + "), n";
    if (!engine.MakeSeed() ||
        !engine.Exec("CREATE TABLE KT (ID INTEGER, N INTEGER, PRIMARY KEY (ID))") ||
        !engine.Exec("CREATE TABLE UT (ID INTEGER, N INTEGER)") ||
        !engine.Exec("CREATE TABLE OT (X INTEGER, Y INTEGER)") ||
        !engine.Generate("KT", spread, kRows) || !engine.Generate("UT", spread, kRows) ||
        !engine.Generate("OT", spread, kLookups)) {
        std::printf("the tables could not be made\n");
        return 1;
    }
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE TABLE KT (ID INTEGER PRIMARY KEY, N INTEGER);"
                 "CREATE TABLE OT (X INTEGER, Y INTEGER);",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRows; ++i) {
        const std::string id = std::to_string((static_cast<std::int64_t>(i) * 7) % kRows);
        sqlite3_exec(db, ("INSERT INTO KT VALUES (" + id + ", " + std::to_string(i) + ")").c_str(),
                     nullptr, nullptr, nullptr);
        if (i < kLookups) {
            sqlite3_exec(db,
                         ("INSERT INTO OT VALUES (" + id + ", " + std::to_string(i) + ")").c_str(),
                         nullptr, nullptr, nullptr);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const std::string join = "SELECT OT.Y, @.N FROM OT, @ WHERE @.ID = OT.X";
    const std::string range =
        "SELECT N FROM @ WHERE ID >= 1000 AND ID < " + std::to_string(1000 + kRange);
    for (const auto& [what, sql] : {std::pair{"20,000 lookups by the outer rows", join},
                                    std::pair{"a range of 2,000 rows", range}}) {
        auto with = [&](const std::string& table) {
            std::string text = sql;
            for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) {
                text.replace(at, 1, table);
            }
            return text;
        };
        const Run keyed = Execute(engine, with("KT"));
        // Unkeyed, the join would read the whole table per outer row: only
        // the range is run over the copy.
        if (sql == join) {
            Print(what, keyed, nullptr, Peer(db, with("KT")));
        } else {
            const Run unkeyed = Execute(engine, with("UT"));
            Print(what, keyed, &unkeyed, Peer(db, with("KT")));
        }
    }
    sqlite3_close(db);
    return 0;
}
