// Compilation of value expressions and search conditions for the statement
// virtual machine, beside SQLite compiling the same statements:
//
// - 20,000 generated statements (`SELECT <expression> FROM t1` and
//   `SELECT a FROM t1 WHERE <condition>`: arithmetic, scalar functions, CASE,
//   COALESCE, comparisons, BETWEEN, IN lists, LIKE, AND/OR/NOT over five
//   integer columns, seeded): our parse, our compile of the expression or
//   condition, and SQLite's `sqlite3_prepare_v2`, which parses and compiles;
// - `a IN (0, 1, ..., n - 1)` for n = 1,000, 10,000 and 100,000, and chains of
//   n additions and of n ANDed comparisons, compiled alone (the best of 5
//   runs), to show that the time grows with the size and no faster.
//
// Columns resolve to integer columns by name, as a query's FROM table would
// give them; nothing is executed.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/compile.h"
#include "lib/sql/compiler/queryscope.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/statement.h"
#include "lib/sql/sqlservice.h"
#include "lib/sqlparser/sqlparse.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time comes from the steady clock, so a change of the system time during a run cannot
// shorten or lengthen a figure.
double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every column is an integer column of the one FROM table.
class IntegerColumns final : public ks::sql::compiler::QueryScope {
  public:
    // Neither the name nor its qualifier is looked at, so whatever column the compiler asks for
    // resolves. Each reference reserves a pointer-sized cell of its own in the exec object's data
    // and pushes what the cell holds, even when a column is used twice. No code here fills the
    // cells, which is enough while the code is only compiled.
    DBCLEN ColumnName(DBCHANDLE q, DBCHANDLE, SQLSTATEMENT_S* statement, DMQUERYPLAN_S*,
                      const DMCOLUMNNAME_S*, DESCRIPTOR* descriptor, RESULTCOLUMN*) override {
        auto* exec = static_cast<PEXECOBJECT>(statement->hexecobj);
        DBCLEN cell = DBCExecObjectAddDataS(q, exec, sizeof(void*), alignof(void*));
        *descriptor = GetColumnType(4, 10, 0, 1);
        return SQLGeneratePushDataS(q, exec, cell);
    }
};

// One parsed statement: its heap and the part to compile.
struct Parsed {
    // Must live until the compile is over; Measure destroys it after the timed compile loop.
    KSHEAP heap = nullptr;
    // At most one of the two is set; both stay null when the text did not parse.
    DMEXPRESSION_S* expression = nullptr;
    DMBOOLEXPR_S* condition = nullptr;
};

// The timed parse includes copying the text and creating the heap, but not destroying the heap,
// which passes to the caller even when parsing fails.
Parsed Parse(DBCHANDLE queue, std::string sql) {
    Parsed p;
    p.heap = ks_hpcreate(16380);
    KSHANDLE stream = ks_ststring_s(p.heap, sql.data(), sql.size());
    KSLIST list = SQLParseS(queue, p.heap, stream, nullptr);
    ks_stclose_s(stream);
    auto* tree = list != nullptr ? static_cast<SQL_PARSE_TREE_S*>(
                                       ks_lssetpos(list, KS_LS_FIRST, nullptr))
                                 : nullptr;
    if (DBCGetMsgCodeS(queue) == DBC_SUCCESS && tree != nullptr && tree->type == SQL_TREE_SELECT) {
        DMQUERY_S* query = tree->data.select->query;
        // A WHERE condition takes precedence, so in `SELECT a FROM t1 WHERE ...` the column `a` is
        // not compiled. Without a WHERE, the first item of the select list is taken.
        p.condition = query->where;
        p.expression = p.condition == nullptr ? (*query->selectlist)[0]->expression : nullptr;
    }
    if (p.condition == nullptr && p.expression == nullptr) {
        char text[300] = "";
        DBCQueryMsgS(queue, nullptr, nullptr, nullptr, text, sizeof text, nullptr);
        std::fprintf(stderr, "not parsed: %.60s...: %s\n", sql.c_str(), text);
    }
    // Emptied on every path: a message left behind would make the check above reject the next
    // statement, however well it parsed.
    DBCFreeMsgsS(queue);
    return p;
}

// A statement with its exec object.
struct Target {
    explicit Target(DBCHANDLE messages)
        : queue(messages), statement(SQLGetStatementContextS(messages)) {
        // The statement keeps a pointer to the scope, so the scope has to outlive it. One static
        // object serves all targets because it holds no state.
        static IntegerColumns scope;
        statement->scope = &scope;
    }
    ~Target() {
        SQLDestroyStatementS(queue, statement);
    }
    DBCHANDLE queue;
    SQLSTATEMENT_S* statement;
};

// The code goes into the statement's own exec object, which the caller must have emptied first.
// The descriptor of an expression's result is not used.
void Compile(DBCHANDLE queue, SQLSTATEMENT_S* statement, const Parsed& p) {
    if (p.condition != nullptr) {
        ks::sql::compiler::BooleanExpression(queue, nullptr, statement, nullptr, p.condition);
    } else {
        DESCRIPTOR d;
        ks::sql::compiler::Expression(queue, nullptr, statement, nullptr, p.expression, &d);
    }
}

// Expression and Condition call each other with a falling depth, which bounds the nesting. The
// seed is fixed, so one build generates the same statements on every run.
class Generator {
  public:
    std::string Expression(int depth) {
        // Depth 0 must end in a leaf, and above it one draw in four does so early. A leaf is a
        // column `a` to `e` or a constant from 0 to 999, with even odds.
        if (depth == 0 || Pick(4) == 0) {
            return Pick(2) == 0 ? std::string(1, static_cast<char>('a' + Pick(5)))
                                : std::to_string(Pick(1000));
        }
        switch (Pick(6)) {
            // Two of the six draws lead here, so arithmetic comes up twice as often as any other
            // form.
            case 0:
            case 1: {
                const char* ops[] = {" + ", " - ", " * ", " / "};
                return "(" + Expression(depth - 1) + ops[Pick(4)] + Expression(depth - 1) + ")";
            }
            case 2:
                return "ABS(" + Expression(depth - 1) + ")";
            // The divisor is 1 to 9, never zero.
            case 3:
                return "MOD(" + std::string(1, static_cast<char>('a' + Pick(5))) + ", " +
                       std::to_string(1 + Pick(9)) + ")";
            case 4:
                return "CASE WHEN " + Condition(depth - 1) + " THEN " + Expression(depth - 1) +
                       " ELSE " + Expression(depth - 1) + " END";
            default:
                return "COALESCE(" + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
        }
    }

    std::string Condition(int depth) {
        const char* ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
        // At depth 0 only a comparison is possible, and its operands are then leaves. Higher up,
        // operands get the same depth, not one less; the recursion still ends because Expression
        // lowers it for its own parts.
        switch (depth == 0 ? 0 : Pick(6)) {
            case 0:
            case 1:
                return Expression(depth) + ops[Pick(6)] + Expression(depth);
            // The lower bound is 0 to 99 and the upper 100 to 199, so the range is never reversed.
            case 2:
                return Expression(depth) + " BETWEEN " + std::to_string(Pick(100)) + " AND " +
                       std::to_string(100 + Pick(100));
            case 3: {
                std::string list = std::to_string(Pick(100));
                // Runs one to eight times after the first value: a draw of 0 gives a list of two,
                // a draw of 7 a list of nine. Values may repeat.
                for (int i = Pick(8); i >= 0; --i) {
                    list += ", " + std::to_string(Pick(100));
                }
                return std::string(1, static_cast<char>('a' + Pick(5))) + " IN (" + list + ")";
            }
            case 4:
                return "(" + Condition(depth - 1) + (Pick(2) == 0 ? " AND " : " OR ") +
                       Condition(depth - 1) + ")";
            default:
                return "NOT (" + Condition(depth - 1) + ")";
        }
    }

  private:
    // Gives 0 to n - 1; n must be positive.
    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    std::mt19937 random_{7};
};

struct Figures {
    // Seconds for the whole list of statements, not for one.
    double parse = 0;
    double compile = 0;
    double sqlite = 0;
    int sqlite_refused = 0;  // statements SQLite did not prepare, per run
};

// The best of 5 runs of each side over the statements.
Figures Measure(DBCHANDLE queue, sqlite3* db, const std::vector<std::string>& statements) {
    Figures best{1e30, 1e30, 1e30};
    int refused = 0;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        // All statements are parsed before any is compiled, so the two phases are timed apart and
        // all the heaps are alive at once.
        std::vector<Parsed> parsed;
        parsed.reserve(statements.size());
        for (const std::string& sql : statements) {
            parsed.push_back(Parse(queue, sql));
        }
        best.parse = std::min(best.parse, Seconds(start));
        {
            // Created before the clock is restarted and destroyed after the time is taken, so
            // neither counts as compiling. The block also ends the statement before the heaps of
            // its parse trees go.
            Target target(queue);
            start = Clock::now();
            auto* exec = static_cast<PEXECOBJECT>(target.statement->hexecobj);
            for (const Parsed& p : parsed) {
                // Each statement's code in an exec object of its own, as
                // statement creation gives it.
                exec->code.clear();
                // Without this reset the column cells of all the statements would pile up in one
                // data area.
                exec->datasize = 0;
                Compile(queue, target.statement, p);
                if (DBCGetMsgCodeS(queue) != DBC_SUCCESS) {
                    ++refused;
                    // A message left in the queue would count every later statement as refused
                    // too.
                    DBCFreeMsgsS(queue);
                }
            }
            best.compile = std::min(best.compile, Seconds(start));
        }
        for (Parsed& p : parsed) {
            ks_hpdestroy(p.heap);
        }
        start = Clock::now();
        for (const std::string& sql : statements) {
            sqlite3_stmt* statement = nullptr;
            // The prepare runs in each round, but failures are counted in the first only. On
            // failure the statement is null, which sqlite3_finalize accepts.
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK &&
                round == 0) {
                ++best.sqlite_refused;
            }
            sqlite3_finalize(statement);
        }
        best.sqlite = std::min(best.sqlite, Seconds(start));
    }
    if (refused > 0) {
        // Refusals add up over the five rounds: three refused statements make 15, printed as 3.
        std::printf("(%d compilations refused)\n", refused / 5);
    }
    return best;
}

// Joins n items, `first` being item 0: Chain(4, "a IN (0", ", ") gives "a IN (0, 1, 2, 3". The
// caller closes any bracket.
std::string Chain(int n, const char* first, const char* each) {
    std::string text = first;
    for (int i = 1; i < n; ++i) {
        text += each + std::to_string(i);
    }
    return text;
}

}  // namespace

int main() {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The table stays empty; SQLite needs it only to resolve the column names when preparing.
    sqlite3_exec(db, "CREATE TABLE t1 (a INTEGER, b INTEGER, c INTEGER, d INTEGER, e INTEGER)",
                 nullptr, nullptr, nullptr);

    Generator generator;
    std::vector<std::string> statements;
    // Two statements a turn, 20,000 in all.
    for (int i = 0; i < 10000; ++i) {
        statements.push_back("SELECT " + generator.Expression(4) + " FROM t1");
        statements.push_back("SELECT a FROM t1 WHERE " + generator.Condition(4));
    }
    Figures f = Measure(queue, db, statements);
    const double n = static_cast<double>(statements.size());
    std::printf("%zu generated statements, best of 5 (SQLite refused %d)\n", statements.size(),
                f.sqlite_refused);
    // The best parse and the best compile may come from different rounds, so their sum can be
    // below the time of any single round.
    std::printf("ours:   compile %10.0f expressions/s, parse + compile %10.0f statements/s\n",
                n / f.compile, n / (f.parse + f.compile));
    std::printf("sqlite: prepare %10.0f statements/s (parse and compile)\n", n / f.sqlite);
    std::printf("ratio (ours parse + compile / sqlite prepare): %.2fx\n",
                (f.parse + f.compile) / f.sqlite);

    std::printf("\n%-24s %8s %12s %12s %14s\n", "compiled alone", "n", "ours ms", "ns per item",
                "sqlite ms");
    struct Shape {
        const char* name;
        std::string (*text)(int);
    };
    const Shape shapes[] = {
        {"a IN (0, 1, ...)",
         [](int count) { return "SELECT a FROM t1 WHERE " + Chain(count, "a IN (0", ", ") + ")"; }},
        {"a + 1 + 2 + ...",
         [](int count) { return "SELECT " + Chain(count, "a", " + ") + " FROM t1"; }},
        {"a > 0 AND a > 1 AND ...",
         [](int count) { return "SELECT a FROM t1 WHERE " + Chain(count, "a > 0", " AND a > "); }},
    };
    for (const Shape& shape : shapes) {
        for (int size : {1000, 10000, 100000}) {
            // A list of one statement, so the figures are that statement's own times.
            std::vector<std::string> one{shape.text(size)};
            Figures g = Measure(queue, db, one);
            // A refused statement's time measures only the failure, so the word is printed
            // instead. Long chains can exceed SQLite's limit on expression depth.
            std::string peer =
                g.sqlite_refused > 0 ? "refused" : std::to_string(g.sqlite * 1e3).substr(0, 7);
            // Linear growth shows as a steady figure per item: 2 ms for 10,000 items is 200 ns
            // each.
            std::printf("%-24s %8d %12.3f %12.1f %14s\n", shape.name, size, g.compile * 1e3,
                        g.compile * 1e9 / size, peer.c_str());
        }
    }
    sqlite3_close(db);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
