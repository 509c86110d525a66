// Access planning times: select5's largest join, a condition of 8 ANDed
// OR pairs on a key, and chains of 4,000 and 20,000 OR and AND terms (and
// the same keys as an IN list), compiled and planned (join order and key
// plans) repeatedly; beside SQLite preparing the same statement, which
// plans it too.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/query/tablesource.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/planner/planner.h"
#include "tests/support/sql_corpus.h"
#include "tests/support/sql_engine.h"
#include "tests/support/sql_tables.h"

namespace {

using Clock = std::chrono::steady_clock;
// The default for Measure; the long chains pass 3 instead.
constexpr int kRounds = 20;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Only the first six characters are raised to upper case, so any mix of cases matches but leading
// blanks do not. Text shorter than six characters, even empty, simply compares unequal.
bool IsCreate(const std::string& sql) {
    return ks::test::Upper(sql.substr(0, 6)) == "CREATE";
}

// Times are in seconds and start high so that the first measurement replaces them. A negative
// `peer` means that SQLite refused the statement. The two counts come from the last round that was
// planned.
struct Figures {
    double compile = 1e30;
    double plan = 1e30;
    double peer = 1e30;
    int tables = 0;
    int alternatives = 0;
};

// The best of `kRounds` compilations and plannings, and of SQLite's prepares.
bool Measure(DBCHANDLE queue, ks::test::SqlTables& catalog, sqlite3* db, const std::string& sql,
             Figures& figures, int rounds = kRounds) {
    // The stream is made over a writable pointer, so the text is copied once and must live through
    // all rounds. Every round has its own heap and stream, which makes each compilation start
    // afresh at the beginning of the text.
    std::string text = sql;
    for (int round = 0; round < rounds; ++round) {
        KSHEAP heap = ks_hpcreate(4096);
        KSHANDLE stream = ks_ststring_s(heap, text.data(), text.size());
        auto start = Clock::now();
        SQLSTATEMENT_S* statement =
            SQLCreateStatementS(queue, catalog.handle(), stream, nullptr, DBC_NTS);
        figures.compile = std::min(figures.compile, Since(start));
        // A null statement or an empty plan list leaves `query` null. The round then skips the
        // planning, still releases everything, and ends the measurement with false.
        const auto* plan = statement != nullptr ? static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(
                                                      statement->planlist, KS_LS_FIRST, nullptr))
                                                : nullptr;
        DMQUERYPLAN_S* query = plan != nullptr ? plan->data.select.query : nullptr;
        bool planned = false;
        if (query != nullptr && DBCGetMsgCodeS(queue) == DBC_SUCCESS) {
            // Follows the `dependent` links to the last query of the chain. Only that one is
            // planned and timed, and the table counts below are its own.
            while (query->dependent != nullptr) {
                query = query->dependent;
            }
            // The plan gets a separate heap, made before the clock starts and destroyed after the
            // time is taken, so neither step is counted.
            KSHEAP rununit = ks_hpcreate(4096);
            start = Clock::now();
            planned = DMCreateAccessPlanS(queue, rununit, query) == DBC_SUCCESS;
            figures.plan = std::min(figures.plan, Since(start));
            ks_hpdestroy(rununit);
            // Read while the statement still exists, because `query` is reached through it. An
            // empty table list gives no first table and therefore 0 alternatives.
            figures.tables = ks_lscount(query->tablelist);
            const auto* first =
                static_cast<DMBASETABLE_S*>(ks_lssetpos(query->tablelist, KS_LS_FIRST, nullptr));
            figures.alternatives = first != nullptr ? ks_lscount(first->searchlist) : 0;
        }
        // Refused rounds pass through these releases too, since the early return comes only at the
        // end of the loop body. The statement goes before the stream and the heap it was created
        // with.
        SQLDestroyStatementS(queue, statement);
        ks_stclose_s(stream);
        ks_hpdestroy(heap);
        DBCFreeMsgsS(queue);
        start = Clock::now();
        sqlite3_stmt* prepared = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr);
        sqlite3_finalize(prepared);
        // The time includes the finalize. A refusal stores -1, and should a later prepare succeed,
        // `min` would still keep the -1.
        figures.peer = rc == SQLITE_OK ? std::min(figures.peer, Since(start)) : -1;
        if (!planned) {
            return false;
        }
    }
    return true;
}

// `f.peer` is tested first because -1 is a mark and not a time. SQLite limits the depth of an
// expression, so it can refuse a long chain that was planned here.
void Print(const char* what, const Figures& f) {
    std::printf("%s (%d tables, %d alternatives of the first): plan %.3f ms, compile %.3f ms; ",
                what, f.tables, f.alternatives, f.plan * 1e3, f.compile * 1e3);
    if (f.peer < 0) {
        std::printf("sqlite refuses it\n");
    } else {
        std::printf("sqlite prepare %.3f ms\n", f.peer * 1e3);
    }
}

// `terms` terms made by `term` from 1 on, joined by `connective`.
template <typename Term>
std::string Chain(int terms, const char* connective, Term term) {
    // The connective goes before every term but the first: 3 terms with " OR " give "id = 1 OR id
    // = 2 OR id = 3". Zero terms give an empty string.
    std::string chain;
    for (int n = 1; n <= terms; ++n) {
        chain += (n > 1 ? connective : "") + term(n);
    }
    return chain;
}

// Long chains of OR and AND on one table with a key: they cost in proportion
// to their length, as the IN list of the same keys does.
void Chains(DBCHANDLE queue) {
    // One text declares the table to both sides, so they see the same key. No rows are inserted,
    // as statements are only prepared and planned.
    const std::string create = "CREATE TABLE c (id INTEGER PRIMARY KEY, v INTEGER)";
    ks::test::SqlTables catalog;
    catalog.Table(create);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    for (const int terms : {4000, 20000}) {
        // The first three shapes restrict the key `id`, the last one the column `v` outside it. In
        // both AND chains the first term is the tightest: `id < 1` implies `id < 2`, and `v > -1`
        // implies `v > -2`. The texts are built here, before any clock runs.
        const struct {
            const char* name;
            std::string where;
        } shapes[] = {
            {"id = n ORed",
             Chain(terms, " OR ", [](int n) { return "id = " + std::to_string(n); })},
            {"the same as an IN list",
             "id IN (" + Chain(terms, ", ", [](int n) { return std::to_string(n); }) + ")"},
            {"id < n ANDed",
             Chain(terms, " AND ", [](int n) { return "id < " + std::to_string(n); })},
            {"v > n ANDed",
             Chain(terms, " AND ", [](int n) { return "v > " + std::to_string(-n); })},
        };
        for (const auto& shape : shapes) {
            Figures figures;
            const std::string what = std::to_string(terms) + " terms, " + shape.name;
            if (Measure(queue, catalog, db, "SELECT v FROM c WHERE " + shape.where, figures, 3)) {
                Print(what.c_str(), figures);
            } else {
                std::printf("%s: refused\n", what.c_str());
            }
        }
    }
    sqlite3_close(db);
}

}  // namespace

int main() {
    ks::test::UseSqlEngine();
    {
        // The chains need no outside material, so they run before the folder is looked for. That
        // is why a missing folder ends the program with 0 and not as a failure.
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        Chains(queue);
        DBCDestroyMsgQueueS(queue);
    }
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
    // "Largest" goes by the length of the text, and of equally long SELECTs the first is kept.
    // Each CREATE goes to both the catalog and SQLite, so the chosen join finds its tables on
    // either side once the loop is done.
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
    // Builds (a1 = 0 OR a1 = 1) AND (a1 = 2 OR a1 = 3) and so on up to 14 and 15, over the table
    // `t1` expected from the script. The pairs share no value, so no row could satisfy all eight.
    std::string ors = "SELECT x1 FROM t1 WHERE ";
    for (int i = 0; i < 8; ++i) {
        // The conversion to std::string is needed because the operand before it is a plain
        // character pointer, and two pointers cannot be added.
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
