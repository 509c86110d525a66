// Four workloads through the ODBC API on two drivers in the same run: a
// fetch of every row of a 5-column table into bound columns, prepared point
// lookups by key, prepared inserts with bound parameters and prepared
// updates by key of the rows inserted (one commit at the end of each). The drivers take turns
// within each round, the first one alternating, so that a busy moment of a shared machine falls on
// both.
//   odbc_bench [options] <our connection string> <peer connection string>
//     --load           create BENCH and fill it with --rows rows on both, then stop
//     --rows N         rows of BENCH (default 100000)
//     --lookups N      point lookups per round (default 10000)
//     --inserts N      rows inserted, then updated, per round (default 10000)
//     --rounds N       rounds (default 3)
//     --ours-clause T  text added to our CREATE TABLE's element list (", FILETYPE 'MF'")
//     --ours-file F    with --load: our BENCH is created on the file F and left
//                      empty, for a COBOL program to write (bench/odbc/benchrows.cbl)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lib/odbc/odbcapi.h"

namespace {

using Clock = std::chrono::steady_clock;

// Index 0 of connections is ours and index 1 the peer; main keeps that order in its connection,
// clause and timing arrays, so the two sides must not be swapped in one place alone.
struct Options {
    long rows = 100000;
    long lookups = 10000;
    long inserts = 10000;
    int rounds = 3;
    bool load = false;
    std::string ours_clause;
    std::string ours_file;
    std::string connections[2];
};

// Indexed by side, as connections is. Only the load messages use these; Report spells its two
// labels out in its format string.
constexpr const char* kLabels[2] = {"ours", "sqlite"};

// Prints the first diagnostic record of the handle and ends the process with status 1. std::exit
// does not unwind the stack, so the Connection and Statement destructors are skipped and a
// BENCHINS table of the current round may stay behind, which main allows for by dropping it first.
[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
    // Five characters of SQLSTATE and the terminator. Both buffers start zeroed, so that they
    // print as empty strings when the handle has no record to give.
    SQLCHAR state[6] = {};
    SQLCHAR text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length);
    std::fprintf(stderr, "%.*s: %s %s\n", static_cast<int>(what.size()), what.data(), state, text);
    std::exit(1);
}

// SQL_SUCCESS_WITH_INFO passes. SQL_NO_DATA does not, so a fetch that finds no row ends the run
// unless the caller tests for it before calling, as FetchAll does.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
    if (!SQL_SUCCEEDED(rc)) {
        Fail(type, handle, what);
    }
}

// The columns of one row, as the program binds them both ways.
struct Row {
    SQLINTEGER id = 0;
    // Each text buffer is one byte longer than its CHAR column, for the terminator: 31 for
    // CHAR(30), and 9 for the CHAR(8) of code.
    char name[31] = {};
    char amount[16] = {};
    SQLINTEGER qty = 0;
    char code[9] = {};
    // One length or indicator per column, in column order. A fetch writes them and an execute
    // reads them, so Make must have filled them before a row is inserted.
    SQLLEN lengths[5] = {};

    // Derives every column from the key alone, so Lookups can rebuild the expected row without
    // keeping the loaded data. Changing a formula here makes a BENCH loaded earlier fail the
    // lookup check until it is loaded again.
    void Make(long n) {
        id = static_cast<SQLINTEGER>(n);
        std::snprintf(name, sizeof name, "Customer %09ld", n);
        // For n = 12345 the product is 456765, which gives 4567 before the point and 45 after it:
        // "4567.45". The modulus keeps the whole part at 99999 or less, within the seven digits
        // DECIMAL(9,2) leaves for it.
        std::snprintf(amount, sizeof amount, "%ld.%02ld", (n * 37) % 10000000 / 100, n % 100);
        qty = static_cast<SQLINTEGER>(n % 1000);
        std::snprintf(code, sizeof code, "C%07lu", static_cast<unsigned long>(n) % 10000000);
        for (SQLLEN& length : lengths) {
            // The text columns are read up to their terminator. For the two integers ODBC ignores
            // the length, and the value only has to differ from SQL_NULL_DATA.
            length = SQL_NTS;
        }
    }
};

// Owns one connection handle and is not copyable, since a copy would disconnect and free the same
// handle twice. Statements made from it must be gone before it is.
class Connection {
  public:
    Connection(SQLHENV env, const std::string& text) {
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc_);
        // SQLDriverConnect takes a pointer to non-const characters, hence a copy of its own to
        // point into.
        std::string copy = text;
        Check(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(copy.data()), SQL_NTS,
                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc_, "connect");
    }
    ~Connection() {
        // A connection handle has to be disconnected before it can be freed.
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    SQLHDBC get() const { return dbc_; }
    // The attribute is an integer passed in the pointer argument, not an address, which is why the
    // value is widened to SQLULEN and then cast.
    void Autocommit(bool on) const {
        Check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                    on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                0),
              SQL_HANDLE_DBC, dbc_, "autocommit");
    }
    void Commit() const {
        Check(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_HANDLE_DBC, dbc_, "commit");
    }

  private:
    SQLHDBC dbc_ = SQL_NULL_HDBC;
};

// Owns one statement handle for its scope. Used as a temporary it is freed at the end of the full
// expression, so the DDL in main leaves no statement open behind it.
class Statement {
  public:
    explicit Statement(const Connection& connection) {
        SQLAllocHandle(SQL_HANDLE_STMT, connection.get(), &stmt_);
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT get() const { return stmt_; }
    // The member hides the function of the same name, so the global qualifier is what keeps this
    // from calling itself.
    void Check(SQLRETURN rc, std::string_view what) const {
        ::Check(rc, SQL_HANDLE_STMT, stmt_, what);
    }
    // Takes the text by value because ODBC wants a non-const pointer. The same text serves as the
    // message, so a failure names the statement that caused it.
    void Run(std::string text) const {
        Check(SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), text);
        // Closes a cursor if one is open and does nothing otherwise; the handle can then run
        // another statement.
        SQLFreeStmt(stmt_, SQL_CLOSE);
    }
    // For a table an interrupted run may have left behind.
    void RunIgnoringFailure(std::string text) const {
        SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        SQLFreeStmt(stmt_, SQL_CLOSE);
    }
    void Prepare(std::string text) const {
        Check(SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), text);
    }
    // The driver keeps these addresses and writes through them at each SQLFetch, so the row must
    // stay in place as long as the statement fetches. The positions follow the order of kColumns.
    void BindColumns(Row& row) const {
        SQLBindCol(stmt_, 1, SQL_C_SLONG, &row.id, 0, &row.lengths[0]);
        SQLBindCol(stmt_, 2, SQL_C_CHAR, row.name, sizeof row.name, &row.lengths[1]);
        SQLBindCol(stmt_, 3, SQL_C_CHAR, row.amount, sizeof row.amount, &row.lengths[2]);
        SQLBindCol(stmt_, 4, SQL_C_SLONG, &row.qty, 0, &row.lengths[3]);
        SQLBindCol(stmt_, 5, SQL_C_CHAR, row.code, sizeof row.code, &row.lengths[4]);
    }
    // Only addresses are bound: the values are read at SQLExecute, so the caller changes the row
    // between executions without binding again. The sizes 30, 9 with 2 decimals, and 8 repeat
    // those of CreateTable and must change with them.
    void BindParameters(Row& row) const {
        SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &row.id, 0,
                         &row.lengths[0]);
        SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 30, 0, row.name,
                         sizeof row.name, &row.lengths[1]);
        // The amount travels as text and is converted to DECIMAL from there, so no binary floating
        // point value comes between.
        SQLBindParameter(stmt_, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 9, 2, row.amount,
                         sizeof row.amount, &row.lengths[2]);
        SQLBindParameter(stmt_, 4, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &row.qty, 0,
                         &row.lengths[3]);
        SQLBindParameter(stmt_, 5, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 8, 0, row.code,
                         sizeof row.code, &row.lengths[4]);
    }

  private:
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// The order matters: it fixes the column numbers in BindColumns and the parameter numbers in
// BindParameters.
constexpr const char* kColumns = "ID, NAME, AMOUNT, QTY, CODE";

// The clause is pasted in after the primary key and inside the parentheses, so a non-empty one has
// to bring its own leading comma.
std::string CreateTable(const std::string& table, const std::string& clause) {
    return "CREATE TABLE " + table +
           " (ID INTEGER NOT NULL, NAME CHAR(30), AMOUNT DECIMAL(9,2), QTY INTEGER, CODE CHAR(8),"
           " PRIMARY KEY (ID)" +
           clause + ")";
}

// Inserts rows first..first+count-1 into `table` with one prepared statement,
// committed once at the end.
void Insert(const Connection& connection, const std::string& table, long first, long count) {
    // With autocommit on, each insert would be a transaction of its own and the figure would
    // mostly show the cost of commits.
    connection.Autocommit(false);
    Statement insert(connection);
    insert.Prepare("INSERT INTO " + table + " (" + kColumns + ") VALUES (?, ?, ?, ?, ?)");
    Row row;
    insert.BindParameters(row);
    for (long n = first; n < first + count; ++n) {
        // Overwrites the buffers bound above; the next execute picks up the new values.
        row.Make(n);
        insert.Check(SQLExecute(insert.get()), "insert");
    }
    connection.Commit();
    // Restored for the DDL that follows on this connection, which main runs without a commit of
    // its own.
    connection.Autocommit(true);
}

// Updates the quantity of rows 1..count of `table` by key, in an order drawn
// the same way for both drivers, with one prepared statement committed once
// at the end; every row must then hold its new quantity.
void Update(const Connection& connection, const std::string& table, long count) {
    connection.Autocommit(false);
    Statement update(connection);
    update.Prepare("UPDATE " + table + " SET QTY = ? WHERE ID = ?");
    SQLINTEGER qty = 0;
    SQLINTEGER key = 0;
    // The null length pointer tells the driver that the value is not NULL; an integer needs no
    // length.
    update.Check(SQLBindParameter(update.get(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0,
                                  &qty, 0, nullptr),
                 "bind quantity");
    update.Check(SQLBindParameter(update.get(), 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0,
                                  &key, 0, nullptr),
                 "bind key");
    std::vector<SQLINTEGER> keys(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = static_cast<SQLINTEGER>(i + 1);
    }
    // A new generator with a fixed seed at each call gives the same permutation to both drivers
    // and in all rounds.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(11));
    for (SQLINTEGER next : keys) {
        key = next;
        // Insert leaves quantities from 0 to 999 and the keys start at 1, so the negated key is a
        // value no row held before. Row 1005 goes from 5 to -1005.
        qty = -next;
        update.Check(SQLExecute(update.get()), "update");
        SQLLEN rows = 0;
        update.Check(SQLRowCount(update.get(), &rows), "update row count");
        // The key is the primary key, so exactly one row must match. The check runs inside the
        // timed work, for both drivers alike.
        if (rows != 1) {
            std::fprintf(stderr, "the update of %d touched %ld rows\n", static_cast<int>(key),
                         static_cast<long>(rows));
            std::exit(1);
        }
    }
    connection.Commit();
    connection.Autocommit(true);
    // Runs after the commit on a statement of its own. Counting the rows whose quantity is the
    // negated key finds an update that was reported but not stored, or stored under another key.
    Statement check(connection);
    check.Prepare("SELECT COUNT(*) FROM " + table + " WHERE QTY = 0 - ID");
    SQLINTEGER updated = 0;
    SQLBindCol(check.get(), 1, SQL_C_SLONG, &updated, 0, nullptr);
    check.Check(SQLExecute(check.get()), "update check");
    check.Check(SQLFetch(check.get()), "update check fetch");
    if (updated != count) {
        std::fprintf(stderr, "%d rows of %ld hold their new quantity\n", static_cast<int>(updated),
                     count);
        std::exit(1);
    }
}

// Every row of BENCH into bound columns; the rows must be those loaded.
void FetchAll(const Connection& connection, long rows) {
    Statement scan(connection);
    scan.Prepare(std::string("SELECT ") + kColumns + " FROM BENCH");
    Row row;
    scan.BindColumns(row);
    scan.Check(SQLExecute(scan.get()), "scan");
    long count = 0;
    long long ids = 0;
    SQLRETURN rc;
    // SQL_NO_DATA is the normal end and is tested before Check, which would take it for a failure.
    while ((rc = SQLFetch(scan.get())) != SQL_NO_DATA) {
        scan.Check(rc, "fetch");
        ++count;
        ids += row.id;
    }
    // The keys loaded are 1 to rows, so their sum is known: 5000050000 for 100000 rows, which is
    // why it is held in a long long. The sum catches a row read twice in place of another, which
    // the count would miss.
    if (count != rows || ids != static_cast<long long>(rows) * (rows + 1) / 2) {
        std::fprintf(stderr, "the scan read %ld rows (ids summing to %lld), not %ld\n", count, ids,
                     rows);
        std::exit(1);
    }
}

// Amounts compared as numbers: SQLite gives "37" for 37.00.
bool SameAmount(const char* amount, const char* expected) {
    // Compares whole hundredths. Rounding is needed because a product such as 0.29 * 100 comes out
    // just under 29, and cutting it off would give 28.
    return std::llround(std::strtod(amount, nullptr) * 100) ==
           std::llround(std::strtod(expected, nullptr) * 100);
}

// Prepared point lookups of keys drawn the same way for both drivers.
void Lookups(const Connection& connection, long rows, long lookups) {
    Statement lookup(connection);
    lookup.Prepare(std::string("SELECT ") + kColumns + " FROM BENCH WHERE ID = ?");
    SQLINTEGER key = 0;
    lookup.Check(SQLBindParameter(lookup.get(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0,
                                  &key, 0, nullptr),
                 "bind key");
    Row row;
    Row expected;
    lookup.BindColumns(row);
    // Seeded anew at each call, so every round and both drivers look up the same keys in the same
    // order.
    std::mt19937 random(7);
    for (long i = 0; i < lookups; ++i) {
        // The remainder is 0 to rows - 1 and the 1 added moves it to the keys loaded. BENCH must
        // therefore hold at least --rows rows, or a fetch finds none and the run ends.
        key = static_cast<SQLINTEGER>(random() % static_cast<unsigned long>(rows)) + 1;
        lookup.Check(SQLExecute(lookup.get()), "lookup");
        lookup.Check(SQLFetch(lookup.get()), "lookup fetch");
        expected.Make(key);
        if (row.id != key || std::strncmp(row.name, expected.name, sizeof row.name) != 0 ||
            !SameAmount(row.amount, expected.amount) || row.qty != expected.qty ||
            std::strncmp(row.code, expected.code, sizeof row.code) != 0) {
            std::fprintf(stderr, "lookup of %d found %d\n", static_cast<int>(key),
                         static_cast<int>(row.id));
            std::exit(1);
        }
        // The cursor must be closed before the statement can be executed again. SQL_CLOSE keeps
        // the prepared text and the bindings, so only the first pass pays for them.
        SQLFreeStmt(lookup.get(), SQL_CLOSE);
    }
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Times the whole call, so a workload's figure includes preparing its statement, its commit and
// its checks of the results.
template <typename Work>
double Timed(Work work) {
    const Clock::time_point start = Clock::now();
    work();
    return Seconds(start);
}

// One entry per round in each of the two vectors, indexed by side. Report pairs them by position,
// so both sides must add one time in every round.
struct Workload {
    const char* name;
    long items;
    std::vector<double> seconds[2];
};

// Gives the ratios two ways: the range over rounds, each pairing the times of one round, and best
// against best. Ours at 2 s and 3 s against 1 s and 2 s gives 1.50-2.00x and best/best 2.00x;
// above 1 ours is the slower. At least one round is needed, which ParseOptions ensures by refusing
// 0.
void Report(const Workload& workload) {
    const auto [ours_low, ours_high] =
        std::minmax_element(workload.seconds[0].begin(), workload.seconds[0].end());
    const auto [peer_low, peer_high] =
        std::minmax_element(workload.seconds[1].begin(), workload.seconds[1].end());
    double ratio_low = 1e300;
    double ratio_high = 0;
    for (std::size_t i = 0; i < workload.seconds[0].size(); ++i) {
        const double ratio = workload.seconds[0][i] / workload.seconds[1][i];
        ratio_low = std::min(ratio_low, ratio);
        ratio_high = std::max(ratio_high, ratio);
    }
    const double items = static_cast<double>(workload.items);
    std::printf(
        "%-8s %9ld  ours %7.3f-%7.3f s (%9.0f rows/s)  sqlite %7.3f-%7.3f s (%9.0f rows/s)  "
        "ours/sqlite %.2f-%.2fx, best/best %.2fx\n",
        workload.name, workload.items, *ours_low, *ours_high, items / *ours_low, *peer_low,
        *peer_high, items / *peer_low, ratio_low, ratio_high, *ours_low / *peer_low);
}

bool ParseOptions(int argc, char** argv, Options* options) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Consumes the next argument and accepts only a whole positive number: "10x", "0", "-5"
        // and an empty argument are all refused.
        auto number = [&](long* out) {
            if (i + 1 >= argc) {
                return false;
            }
            char* end = nullptr;
            *out = std::strtol(argv[++i], &end, 10);
            return *end == '\0' && *out > 0;
        };
        long rounds = 0;
        if (arg == "--load") {
            options->load = true;
        } else if (arg == "--rows") {
            if (!number(&options->rows))
                return false;
        } else if (arg == "--lookups") {
            if (!number(&options->lookups))
                return false;
        } else if (arg == "--inserts") {
            if (!number(&options->inserts))
                return false;
        } else if (arg == "--rounds") {
            if (!number(&rounds))
                return false;
            options->rounds = static_cast<int>(rounds);
        } else if (arg == "--ours-clause" && i + 1 < argc) {
            options->ours_clause = argv[++i];
        } else if (arg == "--ours-file" && i + 1 < argc) {
            // When the value is missing, the condition above fails and the option falls through to
            // the final else, so it is refused like an unknown one.
            options->ours_file = argv[++i];
        } else if (positional < 2 && !arg.starts_with("--")) {
            // The first plain argument is our connection string and the second the peer's; a third
            // is refused.
            options->connections[positional++] = std::string(arg);
        } else {
            return false;
        }
    }
    return positional == 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: odbc_bench [--load] [--rows N] [--lookups N] [--inserts N] "
                     "[--rounds N] [--ours-clause TEXT] [--ours-file FILE] <our connection> "
                     "<peer connection>\n");
        return 2;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version has to be set before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    {
        // The block ends before the environment is freed, because its connections have to be
        // released first.
        const Connection ours(env, options.connections[0]);
        const Connection peer(env, options.connections[1]);
        const Connection* connections[2] = {&ours, &peer};
        // The extra clause goes to our tables alone, both BENCH and the tables of the rounds.
        const std::string clauses[2] = {options.ours_clause, ""};
        if (options.load) {
            for (int side = 0; side < 2; ++side) {
                if (side == 0 && !options.ours_file.empty()) {
                    Statement(ours).Run(CreateTable(
                        "BENCH", clauses[0] + ", FILENAME '" + options.ours_file + "'"));
                    std::printf("created BENCH on %s on ours, for its rows to be written\n",
                                options.ours_file.c_str());
                    continue;
                }
                Statement(*connections[side]).Run(CreateTable("BENCH", clauses[side]));
                // Creating the table stays outside the timed part; only the inserts and their
                // commit are measured.
                const double seconds =
                    Timed([&] { Insert(*connections[side], "BENCH", 1, options.rows); });
                std::printf("loaded %ld rows on %s in %.2f s\n", options.rows, kLabels[side],
                            seconds);
            }
        } else {
            // Fetch and lookup read the BENCH of an earlier --load run, which must have used the
            // same --rows, since FetchAll ends the run on any other count.
            Workload workloads[4] = {{"fetch", options.rows, {}},
                                     {"lookup", options.lookups, {}},
                                     {"insert", options.inserts, {}},
                                     {"update", options.inserts, {}}};
            for (int round = 0; round < options.rounds; ++round) {
                for (int turn = 0; turn < 2; ++turn) {
                    // Round 0 runs side 0 then 1, round 1 runs side 1 then 0, and so on.
                    const int side = (turn + round) % 2;
                    const Connection& connection = *connections[side];
                    const std::string table = "BENCHINS" + std::to_string(round);
                    // Clears a leftover of the same name, which would make the CREATE TABLE below
                    // fail. On a first run there is nothing to drop and the error is expected.
                    Statement(connection).RunIgnoringFailure("DROP TABLE " + table);
                    Statement(connection).Run(CreateTable(table, clauses[side]));
                    workloads[0].seconds[side].push_back(
                        Timed([&] { FetchAll(connection, options.rows); }));
                    workloads[1].seconds[side].push_back(
                        Timed([&] { Lookups(connection, options.rows, options.lookups); }));
                    workloads[2].seconds[side].push_back(
                        Timed([&] { Insert(connection, table, 1, options.inserts); }));
                    // Has to follow the insert of the same turn: it updates exactly the keys 1 to
                    // --inserts that were just written to this table.
                    workloads[3].seconds[side].push_back(
                        Timed([&] { Update(connection, table, options.inserts); }));
                    Statement(connection).Run("DROP TABLE " + table);
                }
            }
            std::printf("rows %ld, lookups %ld, inserts %ld, %d rounds, drivers alternating\n",
                        options.rows, options.lookups, options.inserts, options.rounds);
            for (const Workload& workload : workloads) {
                Report(workload);
            }
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}
