// Reading through key plans: 20,000 key lookups driven by the rows of an
// outer table, and a range of 2,000 rows, over 200,000 rows on a temporary
// file; the same queries over an unkeyed copy; beside SQLite running the
// same joins and ranges over an indexed in-memory table.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/stream.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/recordsread.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"
#include "lib/sql/compiler/query/tablesource.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/fetch/tableopen.h"
#include "lib/sql/execution/queryexecute.h"
#include "lib/sql/planner/planner.h"
#include "tests/support/sql_engine.h"
#include "tests/support/sql_tables.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 200000;
constexpr int kLookups = 20000;
constexpr int kRange = 2000;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A table of the catalog on a new temporary file with its keys, holding
// (i * 7 mod kRows, i) for i below `rows`.
bool Fill(DBCHANDLE queue, ks::test::SqlTables& catalog, const std::string& create,
          const std::string& name, int rows) {
    catalog.Table(create);
    PDSTABLE_S def = catalog.Definition(name);
    if (def == nullptr) {
        return false;
    }
    const std::string file = name + ".t";
    def->filetype = 11;
    def->filename = DBCStrAllocS(queue, def->heap, file.c_str(), DBC_NTS);
    DSFILEINFO_S info{8, 8, 'F', 2, 0};
    KSTCHAR_T attributes[512];
    KSTCHAR_T keys[256];
    DSGetFileAttributesS(queue, 11, &info, attributes, sizeof attributes);
    DSGetKeyAttributesS(queue, def, keys, sizeof keys);
    const std::string all = std::string(attributes) + (keys[0] != '\0' ? ";" : "") + keys;
    def->attributes = DBCStrAllocS(queue, def->heap, all.c_str(), DBC_NTS);
    FHCreateFileS(queue, 11, file.c_str(), "", def->attributes);
    DBCHANDLE handle = DSOpenTableS(queue, def, "Mode=Insert", DBC_NTS);
    if (handle == nullptr) {
        return false;
    }
    for (int i = 0; i < rows; ++i) {
        DBCVALUE values[2]{};
        values[0].type = DBC_VALUE_INTEGER;
        values[0].data.i = static_cast<int>((static_cast<std::int64_t>(i) * 7) % kRows);
        values[1].type = DBC_VALUE_INTEGER;
        values[1].data.i = i;
        DSSetRowS(queue, handle, 1, 0);
        DSPutDataS(queue, handle, 1, values, 2);
        DSInsertS(queue, handle);
    }
    DSCloseTableS(queue, handle);
    return DBCGetMsgCodeS(queue) >= 0;
}

struct Run {
    double seconds = 1e30;
    long rows = 0;
    std::uint64_t reads = 0;
};

// The best of three executions of the query: its rows fetched to the end.
Run Execute(DBCHANDLE queue, ks::test::SqlTables& catalog, const std::string& sql) {
    Run run;
    std::string text = sql;
    KSHEAP heap = ks_hpcreate(4096);
    KSHANDLE stream = ks_ststring_s(heap, text.data(), text.size());
    SQLSTATEMENT_S* statement =
        SQLCreateStatementS(queue, catalog.handle(), stream, nullptr, DBC_NTS);
    const auto* plan = statement != nullptr ? static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(
                                                  statement->planlist, KS_LS_FIRST, nullptr))
                                            : nullptr;
    for (int round = 0; plan != nullptr && round < 3; ++round) {
        DMQUERYPLAN_S* query = plan->data.select.query;
        PRUNUNIT unit = DBCCreateRunUnitS(queue, static_cast<PEXECOBJECT>(statement->hexecobj));
        const std::uint64_t before = ks::datasrc::ThreadRecordsRead();
        const auto start = Clock::now();
        long rows = 0;
        if (ks::sql::execution::OpenStatementTables(queue, statement, unit) >= 0 &&
            DMExecuteQueryS(queue, unit, query, nullptr) >= 0) {
            for (DBCRETURN code = DMFetchS(queue, unit, DM_FETCH_FIRST, query); code == 0;
                 code = DMFetchS(queue, unit, DM_FETCH_NEXT, query)) {
                ++rows;
            }
        }
        ks::sql::execution::CloseStatementTables(queue, statement, unit);
        run.seconds = std::min(run.seconds, Since(start));
        run.rows = rows;
        run.reads = ks::datasrc::ThreadRecordsRead() - before;
        DBCDestroyRunUnitS(queue, unit);
        DBCFreeMsgsS(queue);
    }
    SQLDestroyStatementS(queue, statement);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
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
    ks::test::UseSqlEngine();
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ks::test::SqlTables catalog;
    if (!Fill(queue, catalog, "CREATE TABLE KT (ID INTEGER, N INTEGER, PRIMARY KEY (ID))", "KT",
              kRows) ||
        !Fill(queue, catalog, "CREATE TABLE UT (ID INTEGER, N INTEGER)", "UT", kRows) ||
        !Fill(queue, catalog, "CREATE TABLE OT (X INTEGER, Y INTEGER)", "OT", kLookups)) {
        std::printf("the tables could not be made\n");
        return 1;
    }
    catalog.IndexSort("KT", "ID");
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
        const Run keyed = Execute(queue, catalog, with("KT"));
        // Unkeyed, the join would read the whole table per outer row: only
        // the range is run over the copy.
        if (sql == join) {
            Print(what, keyed, nullptr, Peer(db, with("KT")));
        } else {
            const Run unkeyed = Execute(queue, catalog, with("UT"));
            Print(what, keyed, &unkeyed, Peer(db, with("KT")));
        }
    }
    sqlite3_close(db);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
