// A seeded generator of SELECT statements in the engine's dialect over the
// fixture tables, each written twice: as the engine reads it, and as SQLite
// must read it to mean the same.
//
// What SQLite is given differs from the engine's text only where the
// dialect's meaning differs on NULL-free data:
//   - BETWEEN takes its bounds in either order: `x BETWEEN min(a, b) AND
//     max(a, b)`;
//   - AVG of an integer argument is an integer (the sum divided by the count,
//     truncated): `(sum(x) / count(x))`;
//   - UNION members in parentheses are written without them;
//   - UCASE is `upper`, MOD is `%`, CONCAT is `||`, SUBSTRING is `substr`,
//     LEFT(c, n) is `rtrim(substr(c, 1, n))` (the engine's value of a CHAR
//     column keeps its blanks; the shell drops trailing ones).
//
// LEFT OUTER JOIN joins the first two tables of a FROM list at times; the
// columns of its null-supplying side are read through COALESCE with a
// literal (in the join, in WHERE, in subqueries, in the results) or tested
// with IS [NOT] NULL, so that no NULL meets an operator: the null-extended
// rows reach conditions and correlated subqueries with the same meaning on
// both sides.
//
// Forms the generator leaves out, and why:
//   - NULL as an operand (none in the dialect; NULL is a value that sorts
//     lowest and equals NULL: the hand-written engine scripts hold it), so
//     also a null-supplying side's columns bare, in GROUP BY or DISTINCT
//     set functions, MIN/MAX/SUM/AVG over empty sets compared with other
//     values, and scalar subqueries that may be empty;
//   - LCASE and mixed-case text: `=` and ordering follow the locale's
//     collation, SQLite's the bytes;
//   - CHAR values in CONCAT, SUBSTRING and the like: the engine keeps a
//     CHAR column's blanks, SQLite holds the value without them;
//   - division by anything but a non-zero literal (the engine stops with
//     "Division by 0", SQLite gives NULL);
//   - values beyond 32 bits (the engine's integers wrap there);
//   - UNION of columns of different types (the dialect merges an integer
//     with a decimal into text);
//   - ALL and ANY (SQLite has neither);
//   - DECIMAL arguments of scalar functions (ABS(d) and the like): the
//     dialect's functions take integers and doubles only and refuse a
//     DECIMAL with "Type mismatch in an operation";
//   - a statement in parentheses: a statement starts with its verb ("Missing
//     statement (").
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/difftest/fixturetables.h"

namespace ks::difftest {

enum class Side { kEngine, kSqlite };

// One piece of SQL text for each side. Table names are written as
// placeholders that Resolve replaces.
struct Sql {
    std::string engine;
    std::string sqlite;
    bool empty() const { return engine.empty(); }
};

struct Select {
    bool distinct = false;
    std::vector<Sql> items;
    std::vector<Sql> from;  // the FROM entries, in order
    Sql where;
    std::vector<Sql> group;
    Sql having;
    bool aggregate = false;  // set functions or GROUP BY
};

struct Query {
    std::vector<Select> members;              // more than one: joined by UNION
    std::vector<bool> union_all;              // for members[1] on
    std::vector<std::pair<int, bool>> order;  // result column from 1, descending
    std::vector<Type> types;                  // of the result columns
    bool parenthesized = false;               // the engine's text in parentheses, ORDER BY inside
};

// How the engine's text is written: every table by its unkeyed copy, and the
// first member's FROM entries in another order (indexes into `from`).
struct Variant {
    bool unkeyed = false;
    std::vector<int> from_order;
};

std::string Render(const Query& query, Side side, const Variant& variant = {});
std::string RenderSelect(const Select& select, Side side, const Variant& variant = {});
// A text of the query's pieces with its table placeholders replaced.
std::string Resolve(const std::string& text, Side side, bool unkeyed);

class QueryGenerator {
  public:
    explicit QueryGenerator(uint32_t seed) : random_(seed) {}
    Query Next();

  private:
    struct Table {
        std::string name;  // correlation name
        int shape;
        bool nullable = false;  // the null-supplying side of a LEFT OUTER JOIN
    };
    using Scope = std::vector<Table>;
    struct Expr {
        Sql sql;
        Type type;
    };

    int Below(int n);
    bool Chance(int percent) { return Below(100) < percent; }
    Sql TableEntry(Table& table);
    Scope NewTables(int count, std::vector<Sql>& from, const Scope& outer);
    // A column of `type` (else an integer) of the scope; one of a
    // null-supplying side in COALESCE with a literal, or, with `bare`, only
    // columns of the other tables.
    Expr ColumnOf(const Scope& scope, Type type, bool bare = false);
    // `c IS [NOT] NULL` of a null-supplying side's column; empty without one.
    Sql NullTest(const Scope& scope);
    Expr Number(const Scope& scope, int depth, bool integer);
    std::string TextLiteral();
    Expr Text(const Scope& scope, int depth);
    Expr Value(const Scope& scope, Type type, int depth);
    Sql Condition(const Scope& scope, int depth, bool subqueries);
    Sql Predicate(const Scope& scope, bool subqueries);
    Sql Subquery(const Scope& outer);
    // Links of every table from `first` on to one before it.
    Sql JoinLinks(const Scope& tables, size_t first = 1);
    Expr SetFunction(const Scope& scope);
    Sql Having(const Scope& scope, const std::vector<Expr>& groups);
    // The FROM entries of 1 to `max_tables` tables, their join links and, at
    // `condition_percent`, a condition.
    Scope FromWhere(Select& select, int max_tables, int condition_percent);
    Select Plain(const std::vector<Type>& types, int max_tables);
    Select Aggregate(std::vector<Type>& types);

    std::mt19937 random_;
    int names_ = 0;  // correlation names made for the current query
};

}  // namespace ks::difftest
