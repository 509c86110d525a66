/*
 * Grows random SELECT statements from one seeded random source and writes each as text for two
 * database sides. Next picks the kind of query; FromWhere makes its tables and conditions, and the
 * expression builders draw columns from the Scope it returns. Pieces travel as Sql pairs, both
 * halves extended together, so that a difference in dialect is settled where the piece is made.
 * Table names stay placeholders until Render, through RenderSelect and Resolve, picks a side and a
 * variant, so one Query can be written several ways. Since the builders share random_ and names_,
 * an added or removed draw changes what a seed yields from there on.
 */
#include "tests/difftest/querygen.h"

#include <cctype>

namespace ks::difftest {
namespace {

// Table placeholders: "#<shape><k|u>#"; '#' is never part of the dialect.
std::string Placeholder(int shape, bool keyed) {
    // Shape 3 gives "#3k#" or "#3u#". Resolve reads a single digit back, so a shape has to stay
    // below 10.
    return "#" + std::to_string(shape) + (keyed ? "k" : "u") + "#";
}

Sql Both(std::string text) {
    // Braces evaluate from left to right, so the copy is taken before the move empties `text`.
    return {text, std::move(text)};
}

// The operators append to both halves at once. A plain literal goes to both sides as it is; a
// std::string has no overload here and has to pass through Both first.
Sql operator+(const Sql& a, const Sql& b) {
    return {a.engine + b.engine, a.sqlite + b.sqlite};
}
Sql operator+(const Sql& a, const char* b) {
    return {a.engine + b, a.sqlite + b};
}
Sql operator+(const char* a, const Sql& b) {
    return {a + b.engine, a + b.sqlite};
}

Sql Joined(const std::vector<Sql>& parts, const char* separator) {
    // No parts give an empty Sql, which callers can test with empty().
    Sql all;
    for (size_t i = 0; i < parts.size(); ++i) {
        all = i == 0 ? parts[i] : all + separator + parts[i];
    }
    return all;
}

// Callers index this with Below(6), so the bound there has to change with the list.
const char* const kComparisons[] = {"=", "<>", "<", "<=", ">", ">="};

}  // namespace

// Copies the text and swaps each placeholder for a table name. Every '#' must open a complete
// placeholder, because neither the search for the closing one nor the digit is checked; literals
// in the query therefore must not hold a '#'.
std::string Resolve(const std::string& text, Side side, bool unkeyed) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '#') {
            out += text[i];
            continue;
        }
        const size_t end = text.find('#', i + 1);
        const int shape = text[i + 1] - '0';
        const bool keyed = text[end - 1] == 'k';
        const TableShape& table = Shapes()[shape];
        // SQLite has one table per shape, whatever the letter. The engine reads the keyed copy for
        // a 'k' unless the variant forces the unkeyed one: "#2k# X1" becomes the keyed name of
        // shape 2 followed by " X1", or its unkeyed name.
        out += side == Side::kSqlite ? table.name : keyed && !unkeyed ? table.keyed : table.unkeyed;
        // Stops on the closing '#'; the loop's increment then steps over it.
        i = end;
    }
    return out;
}

std::string RenderSelect(const Select& select, Side side, const Variant& variant) {
    auto pick = [side](const Sql& sql) { return side == Side::kEngine ? sql.engine : sql.sqlite; };
    std::string text = select.distinct ? "SELECT DISTINCT " : "SELECT ";
    for (size_t i = 0; i < select.items.size(); ++i) {
        text += (i == 0 ? "" : ", ") + pick(select.items[i]);
    }
    text += " FROM ";
    for (size_t i = 0; i < select.from.size(); ++i) {
        // Position i of the output takes entry from_order[i], so {1, 0} writes the second entry
        // first. A non-empty order needs a valid index for each entry. An explicit join is a
        // single entry and moves as a whole, which keeps its ON next to its tables.
        const size_t entry = variant.from_order.empty() ? i : variant.from_order[i];
        text += (i == 0 ? "" : ", ") + pick(select.from[entry]);
    }
    if (!select.where.empty()) {
        text += " WHERE " + pick(select.where);
    }
    for (size_t i = 0; i < select.group.size(); ++i) {
        text += (i == 0 ? " GROUP BY " : ", ") + pick(select.group[i]);
    }
    if (!select.having.empty()) {
        text += " HAVING " + pick(select.having);
    }
    // Placeholders are replaced last, in the finished text, so those inside subqueries and ON
    // conditions are caught too.
    return Resolve(text, side, variant.unkeyed);
}

std::string Render(const Query& query, Side side, const Variant& variant) {
    std::string text;
    for (size_t i = 0; i < query.members.size(); ++i) {
        if (i > 0) {
            // union_all has no element for the first member, so members[i] finds its flag at i -
            // 1.
            text += query.union_all[i - 1] ? " UNION ALL " : " UNION ";
        }
        // The order of FROM entries belongs to the first member and may not fit the number of
        // entries in another one. The choice of unkeyed tables still holds for all members.
        Variant member = variant;
        if (i > 0) {
            member.from_order.clear();
        }
        const std::string select = RenderSelect(query.members[i], side, member);
        // The first member stays bare, since a statement has to start with its verb: two members
        // become "A UNION ((B))" for the engine and "A UNION B" for SQLite. With a single member
        // the flag has no effect.
        text +=
            query.parenthesized && i > 0 && side == Side::kEngine ? "((" + select + "))" : select;
    }
    // Sort keys are result positions counted from 1, written after the last member, so in a UNION
    // they order the combined result.
    for (size_t i = 0; i < query.order.size(); ++i) {
        text += (i == 0 ? " ORDER BY " : ", ") + std::to_string(query.order[i].first) +
                (query.order[i].second ? " DESC" : " ASC");
    }
    return text;
}

int QueryGenerator::Below(int n) {
    // Gives 0 to n - 1; n must be above 0, or the remainder divides by zero. The raw mt19937
    // output is fixed by the standard, whereas the results of std::uniform_int_distribution may
    // differ between libraries.
    return static_cast<int>(random_() % static_cast<uint32_t>(n));
}

Sql QueryGenerator::TableEntry(Table& table) {
    // Fills in the caller's table as well as returning the FROM text, such as "#2k# X1". The
    // counter runs on through subqueries, so an inner name never hides an outer one and correlated
    // columns stay unambiguous.
    table.name = "X" + std::to_string(++names_);
    return Both(Placeholder(table.shape, Chance(60)) + " " + table.name);
}

// Appends the FROM entries to `from` and returns the tables for the expression builders. Of
// `outer` it looks only at whether it is empty: a subquery, which passes its outer tables, gets no
// explicit join.
QueryGenerator::Scope QueryGenerator::NewTables(int count, std::vector<Sql>& from,
                                                const Scope& outer) {
    Scope tables;
    for (int i = 0; i < count; ++i) {
        Table table{"", Below(static_cast<int>(Shapes().size()))};
        Sql entry = TableEntry(table);
        tables.push_back(table);
        if (i == 1 && outer.empty() && Chance(35)) {
            // The first two as one joined entry; a LEFT OUTER JOIN's ON
            // compares the bare columns, its side is nullable after it.
            const Scope pair{tables[0], tables[1]};
            const bool left = Chance(45);
            // `pair` was copied while both tables were still marked as not nullable, so the
            // columns in ON come out without COALESCE.
            Sql on = Chance(70) ? JoinLinks(pair) : Condition(pair, 1, false);
            if (left && Chance(60)) {
                // A condition of the joined table alone leaves more rows
                // without a partner.
                on = on + " AND " + Predicate({tables[1]}, false);
            }
            // The pair replaces the first table's entry, so `from` ends up one shorter than the
            // scope: three tables with a join give "X1 ... JOIN X2 ON ..." and "X3".
            from.back() =
                from.back() + (left ? " LEFT OUTER JOIN " : " INNER JOIN ") + entry + " ON " + on;
            tables[1].nullable = left;
            continue;
        }
        from.push_back(entry);
    }
    return tables;
}

// Collects all fitting columns first and draws once, so each has the same chance whichever table
// it is in.
QueryGenerator::Expr QueryGenerator::ColumnOf(const Scope& scope, Type type, bool bare) {
    std::vector<std::pair<const Table*, const Column*>> found;
    for (const Table& table : scope) {
        for (const Column& column : Shapes()[table.shape].columns) {
            if (column.type == type && !(bare && table.nullable)) {
                found.emplace_back(&table, &column);
            }
        }
    }
    if (found.empty()) {
        // The fallback may return another type than asked for, so the caller can read the result's
        // type. It ends because it needs an integer column among the eligible tables; without one
        // it would call itself forever. With `bare`, that takes at least one table that is not
        // nullable, and the first table of a FROM list always is one.
        return ColumnOf(scope, Type::kInt, bare);
    }
    const auto [table, column] = found[Below(static_cast<int>(found.size()))];
    const Sql name = Both(table->name + "." + column->name);
    if (!table->nullable) {
        return {name, column->type};
    }
    // Indexed by the numeric value of the column's type, so the order has to follow that enum. The
    // literal matches the column's type, giving for example "COALESCE(X2.c, -7)" for an integer.
    static const char* const kStandIns[] = {"-7", "2.5", "'Q'"};
    return {"COALESCE(" + name + ", " + Both(kStandIns[static_cast<int>(column->type)]) + ")",
            column->type};
}

// The one place outside ON where a nullable table's column is written without COALESCE, since IS
// NULL is what must see the NULL. An empty result tells the caller to build something else.
Sql QueryGenerator::NullTest(const Scope& scope) {
    std::vector<std::pair<const Table*, const Column*>> found;
    for (const Table& table : scope) {
        for (const Column& column : Shapes()[table.shape].columns) {
            if (table.nullable) {
                found.emplace_back(&table, &column);
            }
        }
    }
    if (found.empty()) {
        return {};
    }
    const auto [table, column] = found[Below(static_cast<int>(found.size()))];
    return Both(table->name + "." + column->name + (Chance(50) ? " IS NULL" : " IS NOT NULL"));
}

QueryGenerator::Expr QueryGenerator::Number(const Scope& scope, int depth, bool integer) {
    // At depth 0 the draw stays below 5, which leaves a column or a literal and ends the
    // recursion. With `integer` set, each branch below yields kInt.
    const int pick = depth <= 0 ? Below(5) : Below(12);
    if (pick < 3) {
        return ColumnOf(scope, integer || Chance(50) ? Type::kInt : Type::kDec);
    }
    if (pick < 5) {
        if (integer || Chance(60)) {
            // Gives -9 to 30, so zero and negative numbers occur.
            return {Both(std::to_string(Below(40) - 9)), Type::kInt};
        }
        static const char* const kDecimals[] = {"2.5", "0.25", "-1.5", "10.75"};
        return {Both(kDecimals[Below(4)]), Type::kDec};
    }
    // Drawn before the branch is known, and unused by MOD, ABS and LENGTH. Moving it into the
    // branches that use it would shift the random sequence.
    const Expr left = Number(scope, depth - 1, integer);
    // A result counts as an integer only if both operands do. SetFunction relies on this type to
    // choose how AVG is written for SQLite.
    auto merged = [&](Type a, Type b) {
        return a == Type::kInt && b == Type::kInt ? a : Type::kDec;
    };
    if (pick < 8) {
        static const char* const kOperators[] = {" + ", " - ", " * "};
        const Expr right = Number(scope, depth - 1, integer);
        return {"(" + left.sql + kOperators[Below(3)] + right.sql + ")",
                merged(left.type, right.type)};
    }
    if (pick == 8) {
        if (integer || Chance(50)) {
            // The divisor is 1 to 6, never 0. An integer divided by an integer stays one, so the
            // type of the left side is kept.
            return {"(" + left.sql + " / " + Both(std::to_string(1 + Below(6))) + ")", left.type};
        }
        static const char* const kDivisors[] = {"0.5", "2.5", "4.0"};
        return {"(" + left.sql + " / " + Both(kDivisors[Below(3)]) + ")", Type::kDec};
    }
    if (pick == 9) {
        // Not "--": that starts a comment.
        return {"(-(" + left.sql + "))", left.type};
    }
    if (pick == 10) {
        // `left` may be a decimal, so an integer operand is drawn anew. The divisor is 2 to 6.
        const Expr whole = Number(scope, depth - 1, true);
        const std::string divisor = std::to_string(2 + Below(5));
        return {{"MOD(" + whole.sql.engine + ", " + divisor + ")",
                 "(" + whole.sql.sqlite + " % " + divisor + ")"},
                Type::kInt};
    }
    switch (Below(3)) {
        case 0: {
            const Expr right = Number(scope, depth - 1, integer);
            return {"CASE WHEN " + Condition(scope, 1, false) + " THEN " + left.sql + " ELSE " +
                        right.sql + " END",
                    merged(left.type, right.type)};
        }
        case 1:
            if (!integer) {
                // Scalar functions take no DECIMAL argument.
                const Expr whole = Number(scope, depth - 1, true);
                // Typed kDec although the argument is an integer, so an AVG around it is written
                // as a plain avg for SQLite.
                return {"ABS(" + whole.sql + ")", Type::kDec};
            }
            // When an integer is required, ABS with its kDec type does not fit, and LENGTH takes
            // its place.
            [[fallthrough]];
        default: {
            const Expr text = ColumnOf(scope, Type::kChar);
            return {"LENGTH(" + text.sql + ")", Type::kInt};
        }
    }
}

std::string QueryGenerator::TextLiteral() {
    // Also values longer than some columns, and between the stored ones.
    static const char* const kOthers[] = {"ABCD", "B20", "C", "ZZZZZ"};
    if (Chance(20)) {
        return std::string("'") + kOthers[Below(4)] + "'";
    }
    // Nothing is escaped, so the stored values must hold no quote, and no '#' because of Resolve.
    return "'" + CharValues()[Below(static_cast<int>(CharValues().size()))] + "'";
}

QueryGenerator::Expr QueryGenerator::Text(const Scope& scope, int depth) {
    // Depth 0 allows a literal, UCASE or, through default, a plain column. Otherwise 2, 7 and 8
    // all reach default, making a plain column the likeliest result.
    switch (depth <= 0 ? Below(3) : Below(9)) {
        case 0:
            return {Both(TextLiteral()), Type::kChar};
        case 1: {
            const Expr column = ColumnOf(scope, Type::kChar);
            return {{"UCASE(" + column.sql.engine + ")", "upper(" + column.sql.sqlite + ")"},
                    Type::kChar};
        }
        case 3: {
            // A CHAR value keeps its blanks in the dialect's string functions.
            const Expr column = ColumnOf(scope, Type::kChar);
            const Sql trimmed{"RTRIM(" + column.sql.engine + ")",
                              "rtrim(" + column.sql.sqlite + ")"};
            const Expr other = Text(scope, depth - 1);
            // Text starting with a quote is a literal and goes in as it is. Anything else may end
            // in a CHAR column's blanks and is trimmed on both sides.
            const Sql right =
                other.sql.engine.starts_with("'")
                    ? other.sql
                    : Sql{"RTRIM(" + other.sql.engine + ")", "rtrim(" + other.sql.sqlite + ")"};
            return {{"CONCAT(" + trimmed.engine + ", " + right.engine + ")",
                     "(" + trimmed.sqlite + " || " + right.sqlite + ")"},
                    Type::kChar};
        }
        case 4: {
            const Expr column = ColumnOf(scope, Type::kChar);
            // Start and length are each 1 to 3, so the piece can begin or reach past the end of a
            // short value.
            const std::string start = std::to_string(1 + Below(3));
            const std::string length = std::to_string(1 + Below(3));
            return {{"SUBSTRING(RTRIM(" + column.sql.engine + "), " + start + ", " + length + ")",
                     "substr(rtrim(" + column.sql.sqlite + "), " + start + ", " + length + ")"},
                    Type::kChar};
        }
        case 5: {
            const Expr column = ColumnOf(scope, Type::kChar);
            // Length 0 is included and gives an empty text. The outer rtrim matters when the cut
            // falls behind an inner blank: two characters of 'A B' are 'A ', written as 'A'.
            const std::string length = std::to_string(Below(4));
            return {{"LEFT(" + column.sql.engine + ", " + length + ")",
                     "rtrim(substr(" + column.sql.sqlite + ", 1, " + length + "))"},
                    Type::kChar};
        }
        case 6: {
            // The simple CASE and COALESCE (of values that are never NULL).
            const Expr value = Number(scope, 0, true);
            const Expr first = Text(scope, depth - 1);
            const Expr other = Text(scope, depth - 1);
            if (Chance(50)) {
                return {"COALESCE(" + first.sql + ", " + other.sql + ")", Type::kChar};
            }
            return {"CASE " + value.sql + " WHEN " + Both(std::to_string(Below(8) - 2)) + " THEN " +
                        first.sql + " ELSE " + other.sql + " END",
                    Type::kChar};
        }
        default:
            return ColumnOf(scope, Type::kChar);
    }
}

// kDec asks for any number, so the expression that comes back may well be typed kInt; kInt is
// strict.
QueryGenerator::Expr QueryGenerator::Value(const Scope& scope, Type type, int depth) {
    return type == Type::kChar ? Text(scope, depth) : Number(scope, depth, type == Type::kInt);
}

Sql QueryGenerator::Predicate(const Scope& scope, bool subqueries) {
    if (Chance(15)) {
        // Without a nullable table in scope the test is empty, and an ordinary predicate is built
        // instead.
        if (Sql test = NullTest(scope); !test.empty()) {
            return test;
        }
    }
    // One choice of type serves all operands of the predicate, which keeps text from being set
    // against numbers.
    const bool text = Chance(30);
    const Type type = text ? Type::kChar : Type::kDec;
    // Subquery sits at 5, which can be drawn only when subqueries are allowed.
    switch (Below(subqueries ? 6 : 5)) {
        case 0: {
            const Expr left = Value(scope, type, 2);
            const Expr right = Value(scope, type, 1);
            return left.sql + " " + kComparisons[Below(6)] + " " + right.sql;
        }
        case 1: {
            const Expr value = Value(scope, type, 1);
            const Expr low = Value(scope, type, 0);
            const Expr high = Value(scope, type, 0);
            const char* negation = Chance(30) ? " NOT" : "";
            // With bounds 7 and 3 the engine reads "BETWEEN 7 AND 3" and SQLite "BETWEEN min(7, 3)
            // AND max(7, 3)", that is 3 to 7. With two arguments min and max are scalar functions
            // in SQLite, so they may stand in WHERE.
            return {value.sql.engine + negation + " BETWEEN " + low.sql.engine + " AND " +
                        high.sql.engine,
                    value.sql.sqlite + negation + " BETWEEN min(" + low.sql.sqlite + ", " +
                        high.sql.sqlite + ") AND max(" + low.sql.sqlite + ", " + high.sql.sqlite +
                        ")"};
        }
        case 2: {
            const Expr value = Value(scope, type, 1);
            std::string list;
            // One to four elements: text literals, or mostly integers from -5 to 14 with a decimal
            // now and then.
            for (int i = 0, n = 1 + Below(4); i < n; ++i) {
                list += i == 0 ? "" : ", ";
                list += text         ? TextLiteral()
                        : Chance(80) ? std::to_string(Below(20) - 5)
                                     : std::string(Chance(50) ? "2.5" : "-0.25");
            }
            return value.sql + (Chance(30) ? " NOT IN (" : " IN (") + Both(list) + ")";
        }
        case 3: {
            // Patterns made from the values, so that some match.
            std::string pattern = CharValues()[Below(static_cast<int>(CharValues().size()))];
            for (char& c : pattern) {
                if (Chance(25)) {
                    c = '_';
                }
            }
            if (Chance(50)) {
                // Keeps a prefix of any length, from nothing to the whole value: 'ABC' cut to 1
                // becomes 'A%', and with the step below '%A%'.
                pattern.resize(Below(static_cast<int>(pattern.size()) + 1));
                pattern += '%';
            }
            if (Chance(20)) {
                pattern = "%" + pattern;
            }
            if (Chance(20)) {
                // SQLite's LIKE ignores the case of ASCII letters by default, so a lower-case
                // pattern can still match there. The cast is needed because tolower is undefined
                // for a negative char.
                for (char& c : pattern) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
            }
            const Expr value = Text(scope, 1);
            return value.sql + (Chance(30) ? " NOT LIKE '" : " LIKE '") + Both(pattern) + "'";
        }
        case 4: {
            const Expr left = Value(scope, type, 1);
            const Expr right = Value(scope, type, 1);
            return left.sql + " " + kComparisons[Below(6)] + " " + right.sql;
        }
        default:
            return Subquery(scope);
    }
}

// Builds an IN, an EXISTS or a scalar comparison over one new table. Its conditions are made with
// subqueries switched off, so nesting stops at one level.
Sql QueryGenerator::Subquery(const Scope& outer) {
    std::vector<Sql> from;
    Scope inner = NewTables(1, from, outer);
    // Conditions drawn from `both` may mix the two scopes and so correlate the subquery; those
    // drawn from `inner` stay within its own table, apart from an added null test.
    Scope both = inner;
    both.insert(both.end(), outer.begin(), outer.end());
    // A condition of the subquery's own; often with a null test of an
    // outer null-supplying side, which the subquery alone reads.
    auto where = [&](const Scope& scope) {
        Sql condition = Condition(scope, 1, false);
        if (Chance(70)) {
            if (const Sql test = NullTest(outer); !test.empty()) {
                // The parentheses keep an OR together when the EXISTS form appends this text after
                // its own AND.
                condition = "(" + condition + (Chance(60) ? " AND " : " OR ") + test + ")";
            }
        }
        return condition;
    };
    switch (Below(3)) {
        case 0: {
            const Expr value = ColumnOf(outer, Type::kInt);
            const Expr column = ColumnOf(inner, Type::kInt);
            // The outer column comes through ColumnOf, so the left side of NOT IN is not NULL even
            // in a null-extended row.
            Sql sql = value.sql + (Chance(30) ? " NOT IN (SELECT " : " IN (SELECT ") + column.sql +
                      " FROM " + from[0];
            if (Chance(60)) {
                sql = sql + " WHERE " + where(Chance(50) ? both : inner);
            }
            return sql + ")";
        }
        case 1: {
            const Expr mine = ColumnOf(inner, Type::kInt);
            const Expr theirs = ColumnOf(outer, Type::kInt);
            Sql sql = (Chance(30) ? "NOT EXISTS (SELECT * FROM " : "EXISTS (SELECT * FROM ") +
                      from[0] + " WHERE " + mine.sql + " " + kComparisons[Below(6)] + " " +
                      theirs.sql;
            if (Chance(40)) {
                sql = sql + " AND " + where(both);
            }
            return sql + ")";
        }
        default: {
            // One row always: COUNT(*), or MIN or MAX over a whole table.
            const Expr value = Number(outer, 1, false);
            Sql function;
            // Only COUNT gets a WHERE: when no row passes it gives 0, whereas MIN and MAX would
            // give NULL. `function` holds the FROM part as well.
            if (Chance(40)) {
                function = "COUNT(*) FROM " + from[0];
                if (Chance(60)) {
                    function = function + " WHERE " + where(both);
                }
            } else {
                const Expr column = ColumnOf(inner, Chance(50) ? Type::kInt : Type::kDec);
                function = (Chance(50) ? "MIN(" : "MAX(") + column.sql + ") FROM " + from[0];
            }
            return value.sql + " " + kComparisons[Below(6)] + " (SELECT " + function + ")";
        }
    }
}

Sql QueryGenerator::Condition(const Scope& scope, int depth, bool subqueries) {
    // Of ten draws, five make a predicate, one a NOT, two an AND and two an OR. Depth 0 forces a
    // predicate, which ends the recursion.
    const int pick = depth <= 0 ? 0 : Below(10);
    if (pick < 5) {
        return Predicate(scope, subqueries && Chance(40));
    }
    if (pick < 6) {
        return "NOT (" + Condition(scope, depth - 1, subqueries) + ")";
    }
    const char* join = pick < 8 ? " AND " : " OR ";
    // Each AND or OR carries its own parentheses, so callers can attach the result to other terms
    // without changing its meaning.
    return "(" + Condition(scope, depth - 1, subqueries) + join +
           Condition(scope, depth - 1, subqueries) + ")";
}

Sql QueryGenerator::JoinLinks(const Scope& tables, size_t first) {
    std::vector<Sql> links;
    for (size_t i = first; i < tables.size(); ++i) {
        // Each table is linked to a random earlier one, so with `first` 1 and three tables X2
        // joins X1, and X3 joins X1 or X2. `first` must be at least 1, since Below(0) has no valid
        // result. If it lies past the last table, the result is empty.
        const Scope pair{tables[Below(static_cast<int>(i))], tables[i]};
        // Text links compare CHAR columns of different lengths.
        const bool text = Chance(20);
        const Expr left = ColumnOf({pair[0]}, text ? Type::kChar : Type::kInt);
        const Expr right = ColumnOf({pair[1]}, text         ? Type::kChar
                                               : Chance(80) ? Type::kInt
                                                            : Type::kDec);
        links.push_back(left.sql + (Chance(85) ? " = " : " < ") + right.sql);
    }
    return Joined(links, " AND ");
}

QueryGenerator::Expr QueryGenerator::SetFunction(const Scope& scope) {
    switch (Below(7)) {
        case 0:
            return {Both("COUNT(*)"), Type::kInt};
        case 1: {
            // Here and in the other DISTINCT forms the column is drawn bare, from tables that are
            // not nullable, so no COALESCE stands inside the set function.
            const Expr column = ColumnOf(scope, static_cast<Type>(Below(3)), true);
            return {"COUNT(DISTINCT " + column.sql + ")", Type::kInt};
        }
        case 2: {
            if (Chance(30)) {
                const Expr column = ColumnOf(scope, Chance(50) ? Type::kInt : Type::kDec, true);
                return {"SUM(DISTINCT " + column.sql + ")", Type::kDec};
            }
            const Expr value = Number(scope, 1, false);
            return {"SUM(" + value.sql + ")", Type::kDec};
        }
        case 3:
        case 4: {
            const char* name = Chance(50) ? "MIN(" : "MAX(";
            if (Chance(30)) {
                const Expr column = ColumnOf(scope, static_cast<Type>(Below(3)), true);
                // The inner parentheses make the literal join the Sql first; two char pointers
                // cannot be added.
                return {name + ("DISTINCT " + column.sql) + ")", column.type};
            }
            const Expr value = Value(scope, static_cast<Type>(Below(3)), 1);
            return {name + value.sql + ")", value.type};
        }
        default: {
            const bool distinct = Chance(30);
            const Expr value = distinct
                                   ? ColumnOf(scope, Chance(50) ? Type::kInt : Type::kDec, true)
                                   : Number(scope, 1, false);
            const std::string quantifier = distinct ? "DISTINCT " : "";
            const std::string inside = quantifier + value.sql.sqlite;
            const std::string engine = "AVG(" + quantifier + value.sql.engine + ")";
            // Sum and count are both integers in SQLite, so their division truncates: 1, 2 and 2
            // give 5 / 3 = 1, where avg would give 1.67. DISTINCT has to stand in both, or they
            // would cover different values.
            if (value.type == Type::kInt) {
                return {{engine, "(sum(" + inside + ") / count(" + inside + "))"}, Type::kInt};
            }
            return {{engine, "avg(" + inside + ")"}, Type::kDec};
        }
    }
}

Sql QueryGenerator::Having(const Scope& scope, const std::vector<Expr>& groups) {
    Sql sql;
    for (int i = 0, n = 1 + Below(2); i < n; ++i) {
        if (!groups.empty() && Chance(30)) {
            // The term uses the grouped column's own expression, compared with a literal of its
            // kind.
            const Expr& group = groups[Below(static_cast<int>(groups.size()))];
            const Sql value =
                Both(group.type == Type::kChar ? TextLiteral() : std::to_string(Below(12) - 2));
            const Sql term = group.sql + " " + kComparisons[Below(6)] + " " + value;
            sql = i == 0 ? term : "(" + sql + (Chance(50) ? " AND " : " OR ") + term + ")";
            continue;
        }
        Expr left = SetFunction(scope);
        // MIN and MAX can return text; drawing again until a number comes keeps both sides of the
        // comparison numeric.
        while (left.type == Type::kChar) {
            left = SetFunction(scope);
        }
        Expr right{Both(std::to_string(Below(12) - 2)), Type::kInt};
        // Starts from a literal, which stays in 60 of 100 cases. Otherwise set functions are drawn
        // until one is numeric and the chance to go on fails.
        while (Chance(40) || right.type == Type::kChar) {
            right = SetFunction(scope);
        }
        const Sql term = left.sql + " " + kComparisons[Below(6)] + " " + right.sql;
        sql = i == 0 ? term : "(" + sql + (Chance(50) ? " AND " : " OR ") + term + ")";
    }
    return sql;
}

// Fills select.from and select.where and returns the tables, which the caller needs to draw items
// and groups from the same scope.
QueryGenerator::Scope QueryGenerator::FromWhere(Select& select, int max_tables,
                                                int condition_percent) {
    const int count = 1 + Below(max_tables);
    const Scope scope = NewTables(count, select.from, {});
    std::vector<Sql> where;
    // A LEFT OUTER JOIN's own link stays in its ON: in WHERE it would drop
    // the null-extended rows.
    const size_t first = count > 1 && scope[1].nullable ? 2 : 1;
    // In the remaining cases the tables are left without links and form a cross product, narrowed
    // at most by the other conditions.
    if (static_cast<size_t>(count) > first && Chance(85)) {
        where.push_back(JoinLinks(scope, first));
    }
    if (Chance(condition_percent)) {
        where.push_back(Condition(scope, 2, true));
    }
    if (first == 2 && Chance(40)) {
        // The null-extended rows through a subquery, tested first or last.
        where.insert(Chance(50) ? where.begin() : where.end(), Subquery(scope));
    }
    for (size_t i = 0; i < where.size(); ++i) {
        // Wrapping what came before keeps the order of the terms: a, b and c become "((a) AND b)
        // AND c".
        select.where = i == 0 ? where[0] : "(" + select.where + ") AND " + where[i];
    }
    return scope;
}

// The types come from the caller, so the members of a UNION can be built separately and still have
// matching columns.
Select QueryGenerator::Plain(const std::vector<Type>& types, int max_tables) {
    Select select;
    const Scope scope = FromWhere(select, max_tables, 75);
    select.distinct = Chance(25);
    for (Type type : types) {
        select.items.push_back(Value(scope, type, 2).sql);
    }
    return select;
}

// Unlike Plain, this decides the columns itself and appends their types in step with the items, so
// types and items keep the same length.
Select QueryGenerator::Aggregate(std::vector<Type>& types) {
    Select select;
    const Scope scope = FromWhere(select, 3, 60);
    select.aggregate = true;
    if (Chance(60)) {
        std::vector<Expr> groups;
        for (int i = 0, n = 1 + Below(2); i < n; ++i) {
            // Two draws may hit the same column, which then stands twice in GROUP BY.
            const Expr column = ColumnOf(scope, static_cast<Type>(Below(3)), true);
            groups.push_back(column);
            select.group.push_back(column.sql);
            // A group column may be left out of the results; it still shapes the groups and can
            // appear in HAVING.
            if (Chance(80)) {
                select.items.push_back(column.sql);
                types.push_back(column.type);
            }
        }
        if (Chance(35)) {
            select.having = Having(scope, groups);
        }
    }
    // One to three set functions always follow, so the item list is never empty.
    for (int i = 0, n = 1 + Below(3); i < n; ++i) {
        const Expr function = SetFunction(scope);
        select.items.push_back(function.sql);
        types.push_back(function.type);
    }
    return select;
}

Query QueryGenerator::Next() {
    // Names start again at X1 in each query, so a statement's text does not depend on how many
    // names earlier ones used.
    names_ = 0;
    Query query;
    // Six of ten queries are plain, two aggregate and two a UNION.
    const int kind = Below(10);
    if (kind < 6) {
        for (int i = 0, n = 1 + Below(4); i < n; ++i) {
            query.types.push_back(static_cast<Type>(Below(3)));
        }
        query.members.push_back(Plain(query.types, 4));
    } else if (kind < 8) {
        query.members.push_back(Aggregate(query.types));
    } else {
        for (int i = 0, n = 1 + Below(2); i < n; ++i) {
            // Decimals are left out because a kDec request may return an integer, and then the
            // members' columns would differ in type.
            query.types.push_back(Chance(50) ? Type::kInt : Type::kChar);
        }
        // Two or three members of at most two tables each; union_all ends one shorter than
        // members, as Render expects.
        for (int i = 0, n = 2 + Below(2); i < n; ++i) {
            query.members.push_back(Plain(query.types, 2));
            if (i > 0) {
                query.union_all.push_back(Chance(40));
            }
        }
    }
    query.parenthesized = Chance(30);
    if (Chance(50)) {
        const int columns = static_cast<int>(query.types.size());
        // One or two sort keys, and no more than there are columns. Both may name the same column.
        for (int i = 0, n = 1 + Below(2); i < n && i < columns; ++i) {
            query.order.emplace_back(1 + Below(columns), Chance(40));
        }
    }
    return query;
}

}  // namespace ks::difftest
