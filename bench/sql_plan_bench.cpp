// Access planning times: select5's largest join and a condition of 8 ANDed
// OR pairs on a key, compiled once and planned (join order and key plans)
// repeatedly; beside SQLite preparing the same statement, which plans it too.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/base/heap.h"
#include "lib/base/list.h"
#include "lib/base/stream.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/compiler/query/tablesource.h"
#include "lib/sql/compiler/statement/accessplan.h"
#include "lib/sql/planner/planner.h"
#include "tests/support/sql_corpus.h"
#include "tests/support/sql_engine.h"
#include "tests/support/sql_tables.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 20;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool IsCreate(const std::string& sql) {
    return ks::test::Upper(sql.substr(0, 6)) == "CREATE";
}

struct Figures {
    double compile = 1e30;
    double plan = 1e30;
    double peer = 1e30;
    int tables = 0;
    int alternatives = 0;
};

// The best of `kRounds` compilations and plannings, and of SQLite's prepares.
bool Measure(DBCHANDLE queue, ks::test::SqlTables& catalog, sqlite3* db, const std::string& sql,
             Figures& figures) {
    std::string text = sql;
    for (int round = 0; round < kRounds; ++round) {
        KSHEAP heap = ks_hpcreate(4096);
        KSHANDLE stream = ks_ststring_s(heap, text.data(), text.size());
        auto start = Clock::now();
        SQLSTATEMENT_S* statement =
            SQLCreateStatementS(queue, catalog.handle(), stream, nullptr, DBC_NTS);
        figures.compile = std::min(figures.compile, Since(start));
        const auto* plan = statement != nullptr ? static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(
                                                      statement->planlist, KS_LS_FIRST, nullptr))
                                                : nullptr;
        DMQUERYPLAN_S* query = plan != nullptr ? plan->data.select.query : nullptr;
        bool planned = false;
        if (query != nullptr && DBCGetMsgCodeS(queue) == DBC_SUCCESS) {
            while (query->dependent != nullptr) {
                query = query->dependent;
            }
            KSHEAP rununit = ks_hpcreate(4096);
            start = Clock::now();
            planned = DMCreateAccessPlanS(queue, rununit, query) == DBC_SUCCESS;
            figures.plan = std::min(figures.plan, Since(start));
            ks_hpdestroy(rununit);
            figures.tables = ks_lscount(query->tablelist);
            const auto* first =
                static_cast<DMBASETABLE_S*>(ks_lssetpos(query->tablelist, KS_LS_FIRST, nullptr));
            figures.alternatives = first != nullptr ? ks_lscount(first->searchlist) : 0;
        }
        SQLDestroyStatementS(queue, statement);
        ks_stclose_s(stream);
        ks_hpdestroy(heap);
        DBCFreeMsgsS(queue);
        start = Clock::now();
        sqlite3_stmt* prepared = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr);
        sqlite3_finalize(prepared);
        figures.peer = std::min(figures.peer, Since(start));
        if (!planned || rc != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

void Print(const char* what, const Figures& f) {
    std::printf(
        "%s (%d tables, %d alternatives of the first): plan %.3f ms, compile %.3f ms; sqlite "
        "prepare %.3f ms\n",
        what, f.tables, f.alternatives, f.plan * 1e3, f.compile * 1e3, f.peer * 1e3);
}

}  // namespace

int main() {
    ks::test::UseSqlEngine();
    const auto folder = ks::test::SqlTestdataFolder();
    if (folder.empty()) {
        std::printf("no outside SQL material (set KESTRUM_SQL_TESTDATA): nothing measured\n");
        return 0;
    }
    const std::string script = ks::test::ReadWhole(folder / "sqllogictest" / "select5.test");
    ks::test::SqlTables catalog;
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::string largest;
    for (const std::string& sql : ks::test::SqllogictestStatements(script)) {
        if (IsCreate(sql)) {
            catalog.Table(sql);
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        } else if (ks::test::Upper(sql.substr(0, 6)) == "SELECT" && sql.size() > largest.size()) {
            largest = sql;
        }
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    Figures join;
    if (Measure(queue, catalog, db, largest, join)) {
        Print("select5's largest join", join);
    } else {
        std::printf("select5's largest join: refused\n");
    }
    std::string ors = "SELECT x1 FROM t1 WHERE ";
    for (int i = 0; i < 8; ++i) {
        ors += (i > 0 ? " AND " : "") + std::string("(a1 = ") + std::to_string(2 * i) +
               " OR a1 = " + std::to_string(2 * i + 1) + ")";
    }
    Figures pairs;
    if (Measure(queue, catalog, db, ors, pairs)) {
        Print("8 ANDed OR pairs on a key", pairs);
    } else {
        std::printf("8 ANDed OR pairs: refused\n");
    }
    DBCDestroyMsgQueueS(queue);
    sqlite3_close(db);
    return 0;
}
