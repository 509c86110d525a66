// A GROUP BY over 100,000 rows with its set functions,
//
//   SELECT GK, COUNT(*), SUM(GV), AVG(GV), MAX(GV) FROM GB GROUP BY GK
//
// (1,000 groups), run by the engine over a temporary file, beside SQLite
// running the same query over an in-memory table of the same rows. Each
// side's figure is the best of 5 runs, from preparing the query for
// fetching to the last group read, as source rows per second.
//
// Usage: sql_group_bench [rows] (default 100,000)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/base/heap.h"
#include "lib/base/stream.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/dbcstring.h"
#include "lib/dbc/msgqueue.h"
#include "lib/files/fh.h"
#include "lib/sql/compiler/statement/accessplan.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/fetch/tableopen.h"
#include "lib/sql/execution/queryexecute.h"
#include "lib/sql/planner/planner.h"
#include "tests/support/sql_tables.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr int kGroups = 1000;
const char* const kQuery = "SELECT GK, COUNT(*), SUM(GV), AVG(GV), MAX(GV) FROM GB GROUP BY GK";

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The rows on a new temporary file behind the catalog's definition.
bool FillTable(DBCHANDLE queue, PDSTABLE_S def, int rows) {
    def->filetype = FH_TEMP;
    def->filename = DBCStrAllocS(queue, def->heap, "sql_group_bench.t", DBC_NTS);
    def->attributes = DBCStrAllocS(queue, def->heap, "MaxRecLen=8;Type=Memory", DBC_NTS);
    if (FHCreateFileS(queue, FH_TEMP, def->filename, "", def->attributes) < 0) {
        return false;
    }
    DBCHANDLE table = DSOpenTableS(queue, def, "Mode=Insert", DBC_NTS);
    if (table == nullptr) {
        return false;
    }
    for (int i = 0; i < rows; ++i) {
        DBCVALUE values[2]{};
        values[0].type = values[1].type = DBC_VALUE_INTEGER;
        values[0].data.i = i % kGroups;
        values[1].data.i = i;
        DSSetRowS(queue, table, 1, 0);
        if (DSPutDataS(queue, table, 1, values, 2) < 0 || DSInsertS(queue, table) < 0) {
            break;
        }
    }
    DSCloseTableS(queue, table);
    return DBCGetMsgCodeS(queue) >= 0;
}

// One run of the engine: the groups read, or -1.
int RunEngine(DBCHANDLE queue, SQLSTATEMENT_S* statement) {
    const auto* plan =
        static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(statement->planlist, KS_LS_FIRST, nullptr));
    DMQUERYPLAN_S* query = plan->plan.select.query;
    PRUNUNIT unit = DBCCreateRunUnitS(queue, static_cast<PEXECOBJECT>(statement->hexecobj));
    int groups = -1;
    if (ks::sql::execution::OpenStatementTables(queue, statement, unit) >= 0 &&
        DMExecuteQueryS(queue, unit, query, nullptr) >= 0) {
        groups = 0;
        for (DBCRETURN code = DMFetchS(queue, unit, DM_FETCH_FIRST, query); code == 0;
             code = DMFetchS(queue, unit, DM_FETCH_NEXT, query)) {
            for (int i = 1; i <= query->columns; ++i) {
                DMGetResultValueS(queue, unit, &query->columnarray[i]->base);
            }
            ++groups;
        }
    }
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    ks::sql::execution::CloseStatementTables(queue, statement, unit);
    DBCDestroyRunUnitS(queue, unit);
    return DBCGetMsgCodeS(queue) < 0 ? -1 : groups;
}

int RunSqlite(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr) != SQLITE_OK) {
        return -1;
    }
    int groups = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < 5; ++i) {
            sqlite3_column_double(statement, i);
        }
        ++groups;
    }
    sqlite3_finalize(statement);
    return groups;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    DMUsePlannerS();
    const SQL_STATEMENT_PLANNER_S planner = DMGetStatementPlannerS();
    SQLSetStatementPlannerS(&planner);
    DMSetTableSourceS(&ks::test::SqlTables::Hooks());
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ks::test::SqlTables catalog;
    catalog.Table("CREATE TABLE GB (GK INTEGER, GV INTEGER)");
    if (!FillTable(queue, catalog.Definition("GB"), rows)) {
        std::printf("the table could not be filled\n");
        return 1;
    }
    std::string text = kQuery;
    KSHEAP heap = ks_hpcreate(4096);
    KSHANDLE stream = ks_ststring_s(heap, text.data(), text.size());
    SQLSTATEMENT_S* statement =
        SQLCreateStatementS(queue, catalog.handle(), stream, nullptr, DBC_NTS);
    if (statement == nullptr) {
        std::printf("the query did not compile\n");
        return 1;
    }
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE GB (GK INTEGER, GV INTEGER); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO GB VALUES (?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_int(insert, 1, i % kGroups);
        sqlite3_bind_int(insert, 2, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    double engine = 1e30;
    double peer = 1e30;
    int engine_groups = 0;
    int peer_groups = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        engine_groups = RunEngine(queue, statement);
        engine = std::min(engine, Since(start));
        start = Clock::now();
        peer_groups = RunSqlite(db);
        peer = std::min(peer, Since(start));
    }
    std::printf("GROUP BY of %d rows into %d groups (COUNT, SUM, AVG, MAX)\n", rows, kGroups);
    std::printf("  engine: %10.0f rows/s (%d groups)\n", rows / engine, engine_groups);
    std::printf("  SQLite: %10.0f rows/s (%d groups)\n", rows / peer, peer_groups);
    std::printf("  ratio (time, engine / SQLite): %.2fx\n", engine / peer);
    sqlite3_close(db);
    SQLDestroyStatementS(queue, statement);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
