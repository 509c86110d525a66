// Statements compiled per second over the outside SQL material (after
// parsing; each script's CREATE TABLE statements give the tables), and the
// time to compile a query over a chain of 64 joined tables; beside SQLite
// preparing the same statements (sqlite3_prepare_v2, which parses as well).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/query/tablesource.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/sqlservice.h"
#include "lib/sqlparser/sqlparse.h"
#include "tests/support/sql_corpus.h"
#include "tests/support/sql_tables.h"

namespace {

using Clock = std::chrono::steady_clock;

using Catalog = ks::test::SqlTables;

// One statement parsed into a statement of its own, ready to be compiled.
struct Parsed {
    // Its heap is handed to both the stream and the parser, so the statement has to outlive the
    // stream and the tree; Release ends them in that order.
    SQLSTATEMENT_S* statement = nullptr;
    KSHANDLE stream = nullptr;
    std::string text;
    SQL_PARSE_TREE_S* tree = nullptr;
};

// Returns false when the queue holds a message or the text did not give exactly one tree. The
// fields may be partly filled then, so the caller still has to call Release.
bool Parse(DBCHANDLE queue, Parsed& parsed) {
    parsed.statement = SQLGetStatementContextS(queue);
    parsed.stream = ks_ststring_s(parsed.statement->heap, parsed.text.data(), parsed.text.size());
    KSLIST trees = SQLParseS(queue, parsed.statement->heap, parsed.stream, nullptr);
    if (trees != nullptr && ks_lscount(trees) == 1) {
        parsed.tree = static_cast<SQL_PARSE_TREE_S*>(ks_lssetpos(trees, KS_LS_FIRST, nullptr));
    }
    return DBCGetMsgCodeS(queue) == DBC_SUCCESS && parsed.tree != nullptr;
}

// Frees the messages too, because Parse and Compile judge success by the queue's code and one
// refused statement would otherwise make the next look refused.
void Release(DBCHANDLE queue, Parsed& parsed) {
    ks_stclose_s(parsed.stream);
    SQLDestroyStatementS(queue, parsed.statement);
    DBCFreeMsgsS(queue);
    parsed = Parsed{};
}

// Compiles the statement; the seconds it took, negative when it was refused.
double Compile(DBCHANDLE queue, Catalog& catalog, const std::string& sql) {
    Parsed parsed;
    parsed.text = sql;
    double seconds = -1;
    if (Parse(queue, parsed)) {
        // The clock starts after parsing, so the time covers the building of the access plan
        // alone.
        const auto start = Clock::now();
        SQL_ACCESS_PLAN_S* plan =
            DMGetAccessPlanS(queue, catalog.handle(), parsed.statement, parsed.tree);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // A plan that comes with a message counts as refused, and its time is thrown away.
        if (plan == nullptr || DBCGetMsgCodeS(queue) != DBC_SUCCESS) {
            seconds = -1;
        }
    }
    // Reached after a failed parse as well, so each call leaves the queue empty for the next.
    Release(queue, parsed);
    return seconds;
}

double SqlitePrepare(sqlite3* db, const std::string& sql) {
    const auto start = Clock::now();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    // Inside the timed part. After a failed prepare the pointer is null, which sqlite3_finalize
    // accepts and ignores.
    sqlite3_finalize(statement);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return rc == SQLITE_OK ? seconds : -1;
}

bool IsCreate(const std::string& sql) {
    return ks::test::Upper(sql.substr(0, 6)) == "CREATE";
}

// The best times of `rounds` compilations and SQLite prepares; nothing when
// either side refuses the statement.
struct Best {
    // Starts above any real time, so the first round always replaces it. The two minima are taken
    // separately and may come from different rounds.
    double ours = 1e30;
    double peer = 1e30;
};
std::optional<Best> BestOf(DBCHANDLE queue, Catalog& catalog, sqlite3* db, const std::string& sql,
                           int rounds) {
    Best best;
    for (int round = 0; round < rounds; ++round) {
        // Each round parses the text afresh, since Compile releases its statement at the end.
        const double o = Compile(queue, catalog, sql);
        const double p = SqlitePrepare(db, sql);
        if (o < 0 || p < 0) {
            return std::nullopt;
        }
        best.ours = std::min(best.ours, o);
        best.peer = std::min(best.peer, p);
    }
    return best;
}

void Corpus(DBCHANDLE queue) {
    const auto folder = ks::test::SqlTestdataFolder();
    if (folder.empty()) {
        std::printf("no outside SQL material (set KESTRUM_SQL_TESTDATA): corpus not measured\n");
        return;
    }
    long read = 0;
    long compiled = 0;
    double ours = 0;
    double peer = 0;
    for (const ks::test::CorpusFile& file : ks::test::SqlCorpus(folder)) {
        // Both the catalog and the SQLite database are new for each file, so the tables of one
        // script are not seen by the next.
        Catalog catalog;
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        for (const std::string& sql : file.statements) {
            ++read;
            if (IsCreate(sql)) {
                catalog.Table(sql);
                // The result is ignored on purpose: if SQLite refuses a table, the queries on it
                // are refused too and drop out of both sums.
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
                continue;
            }
            // The best of three, on statements both accept.
            if (const auto best = BestOf(queue, catalog, db, sql, 3)) {
                // Both sums grow together and only for statements accepted by both, so the rates
                // and the ratio rest on the same set.
                ++compiled;
                ours += best->ours;
                peer += best->peer;
            }
        }
        sqlite3_close(db);
    }
    std::printf("corpus: %ld statements read, %ld compiled by us and prepared by SQLite\n", read,
                compiled);
    // The divisor is the sum of the best times, not the time the loop took: 200 statements summing
    // to 0.05 s print as 4000 statements/s.
    std::printf("  ours (compile only):         %10.0f statements/s\n",
                static_cast<double>(compiled) / ours);
    std::printf("  sqlite (parse and prepare):  %10.0f statements/s\n",
                static_cast<double>(compiled) / peer);
    std::printf("  ratio (ours / sqlite time):  %.2fx\n", ours / peer);
}

// For 3 tables the query is SELECT x1, x3 FROM t1, t2, t3 WHERE a1 = 5 AND b1 = a2 AND b2 = a3.
// Each join leads to the next table's primary key, and the number in every column name keeps the
// names unique without a qualifier. The tables stay empty, since nothing is executed.
void Chain(DBCHANDLE queue, int tables) {
    Catalog catalog;
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::string select = "SELECT x1, x" + std::to_string(tables) + " FROM ";
    std::string where = " WHERE a1 = 5";
    for (int i = 1; i <= tables; ++i) {
        const std::string n = std::to_string(i);
        const std::string create = "CREATE TABLE t" + n + " (a" + n + " INTEGER PRIMARY KEY, b" +
                                   n + " INTEGER, x" + n + " VARCHAR(40))";
        catalog.Table(create);
        sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        // The comma goes before every table but the first, and the join condition below starts at
        // the second, which has a table before it to join.
        select += (i > 1 ? ", t" : "t") + n;
        if (i > 1) {
            where += " AND b" + std::to_string(i - 1) + " = a" + n;
        }
    }
    const std::string sql = select + where;
    if (const auto best = BestOf(queue, catalog, db, sql, 20)) {
        std::printf(
            "chain of %d joined tables: ours %.3f ms (compile only), sqlite %.3f ms "
            "(parse and prepare), ratio %.2fx\n",
            tables, best->ours * 1e3, best->peer * 1e3, best->ours / best->peer);
    } else {
        std::printf("chain of %d joined tables: refused\n", tables);
    }
    sqlite3_close(db);
}

}  // namespace

int main() {
    // Has to come before the first compile, which needs the tables held by the catalogs.
    DMSetTableSourceS(&ks::test::SqlTables::Hooks());
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    Chain(queue, 8);
    // 64 is also the most tables SQLite accepts in one join, so a longer chain would be reported
    // as refused.
    Chain(queue, 64);
    Corpus(queue);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
