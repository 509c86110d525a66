// Statements parsed per second over the outside SQL material (sqllogictest
// and NIST statements), beside SQLite preparing the same statements
// (sqlite3_prepare_v2 and finalize) on the statements both accept. Each
// statement is parsed as statement creation parses it: in a heap of its own.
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
#include "lib/sqlparser/sqlparse.h"
#include "tests/support/sql_corpus.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Script {
    std::vector<std::string> schema;      // CREATE statements, run in SQLite first
    std::vector<std::string> statements;  // accepted by both
};

// Acceptance is read from the queue's message code after the parse, since the call itself gives no
// result here. The code must be read before DBCFreeMsgsS, which readies the shared queue for the
// next statement. `sql` is taken by value because the stream is made over a writable pointer, and
// that copy outlives the stream.
bool OursAccepts(DBCHANDLE queue, std::string sql) {
    KSHEAP heap = ks_hpcreate(16380);
    KSHANDLE stream = ks_ststring_s(heap, sql.data(), sql.size());
    SQLParseS(queue, heap, stream, nullptr);
    const bool ok = DBCGetMsgCodeS(queue) == DBC_SUCCESS;
    DBCFreeMsgsS(queue);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
    return ok;
}

// The clock covers creating the heap and stream and releasing them as well as the parse. No result
// is looked at, because `statements` holds only texts that OursAccepts has already passed.
double OursPass(DBCHANDLE queue, std::vector<std::string>& statements) {
    const auto start = Clock::now();
    for (std::string& sql : statements) {
        KSHEAP heap = ks_hpcreate(16380);
        KSHANDLE stream = ks_ststring_s(heap, sql.data(), sql.size());
        SQLParseS(queue, heap, stream, nullptr);
        DBCFreeMsgsS(queue);
        ks_stclose_s(stream);
        ks_hpdestroy(heap);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Nothing is stepped, so no statement runs and the schema stays as `main` left it. Table names
// must still resolve at prepare, so `db` has to be the database in which the CREATE statements
// were executed.
double SqlitePass(sqlite3* db, const std::vector<std::string>& statements) {
    const auto start = Clock::now();
    for (const std::string& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        sqlite3_finalize(statement);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const auto folder = ks::test::SqlTestdataFolder();
    if (folder.empty()) {
        std::printf("no outside SQL material (set KESTRUM_SQL_TESTDATA): nothing to measure\n");
        return 1;
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::vector<std::string> both;
    long read = 0;
    for (const ks::test::CorpusFile& file : ks::test::SqlCorpus(folder)) {
        // Each script's tables exist for SQLite while its statements are tried.
        for (const std::string& sql : file.statements) {
            ++read;
            // `rfind` with position 0 is a prefix test, so only the two spellings at the very
            // start count. Tables add up over all files in one database, and a CREATE that fails
            // is passed over. A CREATE TABLE that succeeded here is refused by the prepare below,
            // because its table now exists, and so stays out of `both`.
            if (sql.rfind("CREATE", 0) == 0 || sql.rfind("create", 0) == 0) {
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
            sqlite3_stmt* statement = nullptr;
            // SQLite reports success with a null statement for text that is empty or only a
            // comment, hence the second test.
            const bool sqlite_ok =
                sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                statement != nullptr;
            sqlite3_finalize(statement);
            if (sqlite_ok && OursAccepts(queue, sql)) {
                both.push_back(sql);
            }
        }
    }
    std::printf("%ld statements read, %zu accepted by both\n", read, both.size());
    double ours = 1e30;
    double peer = 1e30;
    // The sides take turns and each keeps its fastest pass; 1e30 gives way to the first real time.
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, OursPass(queue, both));
        peer = std::min(peer, SqlitePass(db, both));
    }
    // Rates come from the best pass: 5,000 statements in 0.02 s print as 250,000 per second. The
    // ratio divides times, so 0.02 s against 0.04 s gives 0.50x, and below 1 means this parser was
    // faster.
    const double n = static_cast<double>(both.size());
    std::printf("ours:   %10.0f statements/s\n", n / ours);
    std::printf("sqlite: %10.0f statements/s (sqlite3_prepare_v2 + finalize)\n", n / peer);
    std::printf("ratio (ours / sqlite time): %.2fx\n", ours / peer);
    sqlite3_close(db);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
