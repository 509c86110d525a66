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
// run by the engine over temporary files, beside SQLite running the same
// queries over in-memory tables of the same rows. Each figure is the best
// of 5 runs, from preparing the query for fetching to its last row read:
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

#include "lib/base/memory/heap.h"
#include "lib/base/containers/stream.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"
#include "lib/sql/planner/planner.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/fetch/tableopen.h"
#include "lib/sql/execution/queryexecute.h"
#include "lib/sql/machine/references.h"
#include "lib/sql/sqlservice.h"
#include "tests/support/sql_tables.h"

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

// `rows` rows of two integer columns (or one, without `second`) on a new
// temporary file behind the catalog's definition.
template <typename First, typename Second>
bool FillTable(DBCHANDLE queue, PDSTABLE_S def, int rows, First first, Second second) {
    const int columns = def->columns;
    const std::string name = std::string(def->name) + ".bench";
    const std::string attributes = "MaxRecLen=" + std::to_string(4 * columns) + ";Type=Memory";
    def->filetype = FH_TEMP;
    def->filename = DBCStrAllocS(queue, def->heap, name.c_str(), DBC_NTS);
    def->attributes = DBCStrAllocS(queue, def->heap, attributes.c_str(), DBC_NTS);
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
        values[0].data.i = first(i);
        values[1].data.i = second(i);
        DSSetRowS(queue, table, 1, 0);
        if (DSPutDataS(queue, table, 1, values, columns) < 0 || DSInsertS(queue, table) < 0) {
            break;
        }
    }
    DSCloseTableS(queue, table);
    return DBCGetMsgCodeS(queue) >= 0;
}

SQLSTATEMENT_S* Compile(DBCHANDLE queue, ks::test::SqlTables& catalog, KSHEAP heap,
                        std::string& text) {
    KSHANDLE stream = ks_ststring_s(heap, text.data(), text.size());
    return SQLCreateStatementS(queue, catalog.handle(), stream, nullptr, DBC_NTS);
}

// One run of the engine: the rows read, or -1.
int RunEngine(DBCHANDLE queue, SQLSTATEMENT_S* statement) {
    const auto* plan =
        static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(statement->planlist, KS_LS_FIRST, nullptr));
    DMQUERYPLAN_S* query = plan->data.select.query;
    PRUNUNIT unit = DBCCreateRunUnitS(queue, static_cast<PEXECOBJECT>(statement->hexecobj));
    KSLIST handles = nullptr;
    DBCRunUnitResolveReferenceS(queue, unit, ks::sql::machine::kTableHandleListReference, &handles);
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

Best Measure(DBCHANDLE queue, SQLSTATEMENT_S* statement, sqlite3* db, const char* query) {
    Best best;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        best.engine_rows = RunEngine(queue, statement);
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
    DMSetTableSourceS(&ks::test::SqlTables::Hooks());
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = ks_hpcreate(4096);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);

    ks::test::SqlTables catalog;
    catalog.Table("CREATE TABLE GB (GK INTEGER, GV INTEGER)");
    std::string text = kQuery;
    SQLSTATEMENT_S* statement = nullptr;
    if (!FillTable(queue, catalog.Definition("GB"), rows, Group, Same) ||
        (statement = Compile(queue, catalog, heap, text)) == nullptr) {
        std::printf("the GROUP BY could not be set up\n");
        return 1;
    }
    FillSqlite(db, "CREATE TABLE GB (GK INTEGER, GV INTEGER)", "INSERT INTO GB VALUES (?, ?)", rows,
               Group, Same);
    Best group = Measure(queue, statement, db, kQuery);
    std::printf("GROUP BY of %d rows into %d groups (COUNT, SUM, AVG, MAX)\n", rows, kGroups);
    std::printf("  engine: %10.0f rows/s (%d groups)\n", rows / group.engine, group.engine_rows);
    std::printf("  SQLite: %10.0f rows/s (%d groups)\n", rows / group.peer, group.peer_rows);
    std::printf("  ratio (time, engine / SQLite): %.2fx\n", group.engine / group.peer);
    SQLDestroyStatementS(queue, statement);

    std::printf("Correlated COUNT(*) subquery, per outer row\n");
    catalog.Table("CREATE TABLE SMALL (SK INTEGER)");
    FillTable(queue, catalog.Definition("SMALL"), 3, Third, Third);
    FillSqlite(db, "CREATE TABLE SMALL (SK INTEGER)", "INSERT INTO SMALL VALUES (?)", 3, Third,
               nullptr);
    for (int outer : {2000, 8000, 32000}) {
        const std::string suffix = std::to_string(outer);
        catalog.Table("CREATE TABLE OUTR (OK INTEGER)");
        sqlite3_exec(db, "DROP TABLE IF EXISTS OUTR", nullptr, nullptr, nullptr);
        FillSqlite(db, "CREATE TABLE OUTR (OK INTEGER)", "INSERT INTO OUTR VALUES (?)", outer,
                   Seventh, nullptr);
        PDSTABLE_S def = catalog.Definition("OUTR");
        std::string correlated = kCorrelated;
        if (!FillTable(queue, def, outer, Seventh, Seventh) ||
            (statement = Compile(queue, catalog, heap, correlated)) == nullptr) {
            std::printf("the correlated query could not be set up\n");
            return 1;
        }
        Best sub = Measure(queue, statement, db, kCorrelated);
        std::printf("  %6d outer rows: engine %7.2f us, SQLite %7.2f us (%.2fx)\n", outer,
                    sub.engine / outer * 1e6, sub.peer / outer * 1e6, sub.engine / sub.peer);
        SQLDestroyStatementS(queue, statement);
        FHDeleteFileS(queue, FH_TEMP, def->filename, "", "");
    }
    sqlite3_close(db);
    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
