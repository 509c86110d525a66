// Translation of published scripts into the dialect: tokens, DDL, CREATE
// INDEX as keys, respelling, the standard meaning written out, FROM orders,
// and the constructs of the list of intended differences.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harness/slt/constructs.h"
#include "harness/slt/dialectform.h"
#include "harness/slt/scripttranslate.h"
#include "harness/slt/sqltokens.h"

namespace ks::slt {
namespace {

// Runs SQL text through the script translator and compares the exact text or findings that come
// back. A statement is cut into tokens, rewritten as tokens and joined again with one space
// between them, which is why expected strings read "x . a". This helper makes that round trip for
// the respelling cases. The other tests call the standard form, the FROM orders, the script
// translation and the construct finder directly. The finder is given tokens that have already been
// respelled, so its results depend on that earlier step.
std::string Dialect(const std::string& sql) {
    return Untokenize(ToDialect(Tokenize(sql)));
}

// Each token carries two spellings: text as written, and upper for comparing words without regard
// to case. Literals and quoted names must come through upper unchanged, since folding them would
// alter the data or name another object.
TEST(SltTokens, KeepLiteralsAndFoldWords) {
    // The input packs the hard cases together: a doubled quote inside a literal, an exponent, a
    // comment that runs to the end of its line, and a<=b||c without blanks, which must give five
    // tokens with <= and || kept whole.
    const Tokens tokens = Tokenize("select 'it''s' , \"Mixed\" , 1.5e3 , -- note\n a<=b||c");
    std::vector<std::string> texts;
    for (const Token& t : tokens) {
        texts.push_back(t.upper);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"SELECT", "'it''s'", ",", "\"Mixed\"", ",", "1.5e3",
                                               ",", "A", "<=", "B", "||", "C"}));
    // The spelling of the source survives beside the folded one, so a rewritten statement can keep
    // the case of its words.
    EXPECT_EQ(tokens[0].text, "select");
}

TEST(SltTranslate, RespellsWhatTheDialectHasUnderAnotherName) {
    // AS goes before a table alias but stays before a column alias. A subquery that reads the
    // table of the outer query again gets an alias of its own, numbered through the statement: the
    // two subqueries on tab0 become TAB0_1 and TAB0_2. No alias is added where the subquery has
    // one already (t1 y), nor where it qualifies a column with the table name, as in MIN(t1.b),
    // because that name would no longer fit.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT a FROM t1 AS x WHERE x.a != 1", "SELECT a FROM t1 x WHERE x . a <> 1"},
        {"SELECT a AS b FROM t1", "SELECT a AS b FROM t1"},
        {"SELECT * FROM tab0 AS cor0, tab1 AS cor1 WHERE 1 == 1",
         "SELECT * FROM tab0 cor0 , tab1 cor1 WHERE 1 = 1"},
        {"SELECT a FROM t1 WHERE EXISTS (SELECT 1 FROM t1 AS y)",
         "SELECT a FROM t1 WHERE EXISTS ( SELECT 1 FROM t1 y )"},
        {"SELECT pk FROM tab0 WHERE col0 IN (SELECT col3 FROM tab0 WHERE col3 < 7) OR pk IN "
         "(SELECT pk FROM tab0)",
         "SELECT pk FROM tab0 WHERE col0 IN ( SELECT col3 FROM tab0 TAB0_1 WHERE col3 < 7 ) OR "
         "pk IN ( SELECT pk FROM tab0 TAB0_2 )"},
        {"SELECT a FROM t1 WHERE a > (SELECT MIN(t1.b) FROM t1)",
         "SELECT a FROM t1 WHERE a > ( SELECT MIN ( t1 . b ) FROM t1 )"},
    };
    // The source text is streamed on failure, as a failing row of the table could not be told from
    // the others otherwise.
    for (const auto& [sql, want] : cases) {
        EXPECT_EQ(Dialect(sql), want) << sql;
    }
}

TEST(SltTranslate, WritesOutTheStandardMeaning) {
    // An empty expected string means that the statement needs no rewriting. BETWEEN becomes two
    // comparisons in the order written, so BETWEEN 5 AND 2 asks for col0 >= 5 AND col0 <= 2 and
    // holds for no row. The parentheses around the pair keep a following OR, or a NOT before it,
    // from binding to one half. An output alias that GROUP BY also names gets the suffix _alias,
    // so that the name in GROUP BY can mean only the column.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT pk FROM t WHERE col0 BETWEEN 5 AND 2 OR col3 > 1",
         "SELECT pk FROM t WHERE ( col0 >= 5 AND col0 <= 2 ) OR col3 > 1"},
        {"SELECT pk FROM t WHERE NOT (col0 + 1 NOT BETWEEN b - 2 AND d + 2)",
         "SELECT pk FROM t WHERE NOT ( NOT ( col0 + 1 >= b - 2 AND col0 + 1 <= d + 2 ) )"},
        {"SELECT pk FROM t WHERE NOT col0 / 2 NOT BETWEEN 4 AND - col2 AND pk > 1",
         "SELECT pk FROM t WHERE NOT ( NOT ( col0 / 2 >= 4 AND col0 / 2 <= - col2 ) ) AND pk > 1"},
        {"SELECT CASE WHEN a BETWEEN 1 AND 2 THEN 1 END FROM t",
         "SELECT CASE WHEN ( a >= 1 AND a <= 2 ) THEN 1 END FROM t"},
        {"SELECT AVG(col0), AVG(DISTINCT col1) FROM t",
         "SELECT AVG ( ( col0 ) * 1.0 ) , AVG ( DISTINCT col1 ) FROM t"},
        {"SELECT 5 / - SUM(col1) + SUM(DISTINCT col2) FROM t",
         "SELECT 5 / - CONVERT ( SUM ( col1 ) , SQL_INTEGER ) + CONVERT ( SUM ( DISTINCT col2 ) , "
         "SQL_INTEGER ) FROM t"},
        {"SELECT - col0 AS col1, col2 x FROM t GROUP BY col1, col0, x",
         "SELECT - col0 AS col1_alias , col2 x_alias FROM t GROUP BY col1 , col0 , x"},
        {"SELECT col1 FROM t GROUP BY col1", ""},
        {"SELECT cor0.col1 AS col2 FROM t cor0 GROUP BY cor0.col2, cor0.col1",
         "SELECT cor0 . col1 AS col2_alias FROM t cor0 GROUP BY cor0 . col2 , cor0 . col1"},
        {"SELECT a FROM t WHERE a > 1", ""},
        // A comparison with a NULL that CASE or NULLIF computes is neither
        // TRUE nor FALSE: each condition is tested for the one or the other.
        {"SELECT 57 FROM t WHERE NOT 93 * - c - CASE 88 WHEN c THEN - c ELSE NULL END = 64",
         "SELECT 57 FROM t WHERE ( NOT ( 93 * - c - CASE 88 WHEN c THEN - c ELSE NULL END = 64 ) "
         "AND ( 93 * - c - CASE 88 WHEN c THEN - c ELSE NULL END ) IS NOT NULL )"},
        {"SELECT - b FROM t WHERE NOT a NOT BETWEEN + a AND - a * - CASE WHEN b IS NULL THEN - b "
         "END GROUP BY b",
         "SELECT - b FROM t WHERE ( ( ( ( a >= + a AND a IS NOT NULL AND ( + a ) IS NOT NULL ) "
         "AND ( a <= - a * - CASE WHEN ( b IS NULL ) THEN - b END AND a IS NOT NULL AND ( - a * "
         "- CASE WHEN ( b IS NULL ) THEN - b END ) IS NOT NULL ) ) ) ) GROUP BY b"},
        {"SELECT a FROM t WHERE NULLIF(a, 1) > 2 OR NOT (b < 3 AND a IS NOT NULL)",
         "SELECT a FROM t WHERE ( ( NULLIF ( a , 1 ) > 2 AND ( NULLIF ( a , 1 ) ) IS NOT NULL ) "
         "OR ( ( ( NOT ( b < 3 ) AND b IS NOT NULL ) OR ( NOT ( a IS NOT NULL ) ) ) ) )"},
        {"SELECT CASE WHEN a < CASE WHEN b > 0 THEN 1 END THEN 2 ELSE 3 END FROM t",
         "SELECT CASE WHEN ( a < CASE WHEN ( b > 0 AND b IS NOT NULL ) THEN 1 END AND a IS NOT "
         "NULL AND ( CASE WHEN ( b > 0 AND b IS NOT NULL ) THEN 1 END ) IS NOT NULL ) THEN 2 ELSE "
         "3 END FROM t"},
        // Only where they compare such a NULL, and only over comparisons.
        {"SELECT CASE WHEN a > 1 THEN NULL ELSE a END FROM t WHERE a > 1", ""},
        {"SELECT a FROM t WHERE CASE WHEN a > 1 THEN 2 END IN (1, 2)", ""},
        {"SELECT a FROM t WHERE b = (SELECT MAX(c) FROM u) AND NULLIF(a, 1) > 2", ""},
    };
    // In the rows with computed NULLs, NOT is pushed inward: NOT (b < 3 AND a IS NOT NULL) turns
    // into an OR of the two negated conditions, and a double negation as in NOT a NOT BETWEEN
    // cancels out. Every comparison then gets an IS NOT NULL test for its operands other than
    // literals, so the literal 64 gets none. A predicate that is itself IS NULL needs no such
    // test, as it is never unknown.
    for (const auto& [sql, want] : cases) {
        // The standard form is taken from the tokens as read, without ToDialect, and is returned
        // as text rather than tokens.
        EXPECT_EQ(StandardForm(Tokenize(sql)), want) << sql;
    }
}

// The result of a query with a plain comma list must not depend on the order of its tables, so the
// same query can be run again with the list rearranged.
TEST(SltTranslate, ReordersPlainFromListsOnly) {
    // The alias belongs to its table: "t2 a" has to move as one entry, or the a would end up
    // naming another table.
    const std::vector<std::string> orders =
        FromOrders(Tokenize("SELECT x1, x2 FROM t1, t2 a, t3 WHERE a1 = b2"), 2, 1);
    // Three tables could stand in six orders, and this call gives three of them. The size is
    // asserted first because the next check reads element 0.
    ASSERT_EQ(orders.size(), 3u);
    // The first order is the full reversal, t3, t2 a, t1, with the select list and the WHERE
    // clause left where they were.
    EXPECT_EQ(orders[0], "SELECT x1 , x2 FROM t3 , t2 a , t1 WHERE a1 = b2");
    // No order may lose a table. Only the presence of each entry is checked here, not its place.
    for (const std::string& order : orders) {
        for (const char* entry : {"t1", "t2 a", "t3"}) {
            EXPECT_NE(order.find(entry), std::string::npos) << order;
        }
    }
    // These queries yield no orders. SELECT * would return its columns in another sequence if the
    // tables were swapped, and a single table has nothing to swap with. A subquery or an explicit
    // join also rules the statement out, even where a comma list stands beside the join.
    for (const char* sql : {"SELECT * FROM t1, t2", "SELECT a FROM t1",
                            "SELECT a FROM t1, t2 WHERE a IN (SELECT b FROM t3)",
                            "SELECT a FROM t1 LEFT OUTER JOIN t2 ON a = b, t3"}) {
        EXPECT_TRUE(FromOrders(Tokenize(sql), 2, 1).empty()) << sql;
    }
}

// An index becomes a key clause of the CREATE TABLE before it, so the later CREATE INDEX statement
// is marked as folded. The translation keeps one record for each source record, which lets the
// checks use the positions of the script.
TEST(SltTranslate, FoldsIndexesIntoTheirTablesOrLeavesThemOut) {
    sqlshell::Script script;
    auto statement = [&](std::string sql) {
        sqlshell::ScriptRecord record;
        record.line = static_cast<int>(script.records.size()) + 1;
        record.sql = std::move(sql);
        script.records.push_back(record);
    };
    statement("CREATE TABLE tab1(pk INTEGER PRIMARY KEY, col0 INTEGER, col2 TEXT)");
    statement("CREATE INDEX idx_1 on tab1 (col0)");
    statement("CREATE UNIQUE INDEX idx_2 ON tab1 (col0 DESC, col2)");
    // No table of this name is created in the script, so there is no CREATE TABLE that could take
    // the key.
    statement("CREATE INDEX idx_3 ON nosuch (col0)");
    statement("DROP INDEX idx_1");

    // With keys wanted, a plain index gives DUPLICATE and a unique one UNIQUE, in the order of the
    // statements. DESC is dropped from the key columns.
    const Translation keyed = TranslateScript(script, IndexForm::kKeys);
    ASSERT_EQ(keyed.records.size(), 5u);
    EXPECT_TRUE(keyed.indexes);
    // The key of idx_1 stays in the table although the script drops that index at its end.
    EXPECT_EQ(keyed.records[0].record.sql,
              "CREATE TABLE tab1 ( pk INTEGER PRIMARY KEY , col0 INTEGER , col2 VARCHAR ( 64 ) , "
              "DUPLICATE ( col0 ) , UNIQUE ( col0 , col2 ) )");
    EXPECT_TRUE(keyed.records[1].folded);
    EXPECT_TRUE(keyed.records[2].folded);
    // An index that found no table is not folded; it is reported as an index statement instead, as
    // is the DROP INDEX after it.
    EXPECT_FALSE(keyed.records[3].folded);
    EXPECT_EQ(keyed.records[3].constructs, std::vector<Construct>{Construct::kIndexStatement});
    EXPECT_EQ(keyed.records[4].constructs, std::vector<Construct>{Construct::kIndexStatement});

    // The same script without keys: the table keeps only its columns, with TEXT still respelled as
    // VARCHAR ( 64 ).
    const Translation bare = TranslateScript(script, IndexForm::kNone);
    EXPECT_EQ(bare.records[0].record.sql,
              "CREATE TABLE tab1 ( pk INTEGER PRIMARY KEY , col0 INTEGER , col2 VARCHAR ( 64 ) )");
    // Folded is set here as well, although no key was written, so the flag alone does not prove
    // that the table has the key.
    EXPECT_TRUE(bare.records[1].folded);
}

// In this form a table's first key may not allow duplicates. An index that would break this is
// left out and marked, while later indexes on the same table are judged anew.
TEST(SltTranslate, OnGnuCobolFilesADuplicateFirstKeyIsLeftOut) {
    sqlshell::Script script;
    for (const char* sql : {"CREATE TABLE t1(x INTEGER, y TEXT)", "CREATE INDEX t1i1 ON t1(x)",
                            "CREATE UNIQUE INDEX t1i2 ON t1(y)", "CREATE INDEX t1i3 ON t1(x)",
                            "CREATE TABLE t2(a INTEGER PRIMARY KEY, b INTEGER)",
                            "CREATE INDEX t2i1 ON t2(b)"}) {
        sqlshell::ScriptRecord record;
        record.line = static_cast<int>(script.records.size()) + 1;
        record.sql = sql;
        script.records.push_back(record);
    }
    // For t1 without a primary key, t1i1 would be a duplicate first key and is left out. The
    // unique t1i2 then becomes the first key, after which t1i3 may add DUPLICATE ( x ).
    const Translation keyed = TranslateScript(script, IndexForm::kUniqueFirstKeys);
    ASSERT_EQ(keyed.records.size(), 6u);
    EXPECT_EQ(keyed.records[0].record.sql,
              "CREATE TABLE t1 ( x INTEGER , y VARCHAR ( 64 ) , UNIQUE ( y ) , DUPLICATE ( x ) )");
    // The mark goes on the index that was left out, not on the table, though that record counts as
    // folded too.
    EXPECT_EQ(keyed.records[1].constructs, std::vector<Construct>{Construct::kDuplicateFirstKey});
    // These are the positions of the four CREATE INDEX statements; 0 and 4 are the tables.
    for (std::size_t r : {1u, 2u, 3u, 5u}) {
        EXPECT_TRUE(keyed.records[r].folded) << r;
    }
    // The index on x that comes after the unique key carries no mark, although it has the same
    // column as the one left out.
    EXPECT_TRUE(keyed.records[3].constructs.empty());
    // The primary key of t2 already serves as its first key, so the duplicate key on b can follow
    // at once.
    EXPECT_EQ(keyed.records[4].record.sql,
              "CREATE TABLE t2 ( a INTEGER PRIMARY KEY , b INTEGER , DUPLICATE ( b ) )");
    EXPECT_TRUE(keyed.records[5].constructs.empty());
}

TEST(SltConstructs, FindsEachConstructOfTheList) {
    using C = Construct;
    // Rows with an empty set are near misses that must not be reported. In "a - - 1" the first
    // minus is an operator and only one sign remains, whereas "- - a" is a chain of signs. A set
    // function and a column count as mixed only within one expression: AND between predicates
    // separates them, but the AND inside BETWEEN does not.
    const std::vector<std::pair<std::string, std::set<C>>> cases = {
        {"SELECT a FROM t WHERE a = NULL", {C::kNullOperand}},
        {"SELECT a FROM t WHERE a IS NOT NULL AND NOT b IS NULL", {}},
        {"INSERT INTO t VALUES (1, NULL, 'x', -2)", {}},
        {"UPDATE t SET a = NULL WHERE b = 1", {}},
        {"SELECT CASE WHEN a > 1 THEN NULL ELSE a END FROM t", {}},
        {"SELECT CAST(a AS INTEGER) FROM t", {C::kCast}},
        {"SELECT - - a FROM t", {C::kSignChain}},
        {"SELECT a - - 1, a - + b FROM t", {}},
        {"SELECT (SELECT MAX(b) FROM u) FROM t", {C::kSubqueryAsValue}},
        {"SELECT a FROM t WHERE a > (SELECT MAX(b) FROM u) AND a IN (SELECT b FROM u)", {}},
        {"SELECT COUNT(a), COUNT(*), COUNT(DISTINCT a) FROM t", {C::kCountOfExpression}},
        {"SELECT SUM(ALL a) FROM t", {C::kAggregateAll, C::kSumDouble}},
        {"SELECT SUM(DISTINCT a + 1) FROM t", {C::kAggregateDistinctExpression, C::kSumDouble}},
        {"SELECT SUM(a) * 2 FROM t", {C::kSumDouble}},
        {"SELECT col1 * - AVG(col0) FROM t GROUP BY col1",
         {C::kAggregateWithColumn, C::kIntegerAverage}},
        {"SELECT MAX(col0) + t.col1 FROM t GROUP BY col1", {C::kAggregateWithColumn}},
        {"SELECT MAX(col0) + 1, - MIN(col1) FROM t", {}},
        {"SELECT col0 FROM t GROUP BY col0 HAVING NOT - col0 = MAX(col2)",
         {C::kAggregateWithColumn}},
        // However deep the set function or the column lies in one expression.
        {"SELECT ( COUNT(*) ) * + col2 FROM t GROUP BY col2", {C::kAggregateWithColumn}},
        {"SELECT col0 + COALESCE(- COUNT(*), COUNT(*) * - 4) FROM t GROUP BY col0",
         {C::kAggregateWithColumn}},
        {"SELECT NULLIF(COUNT(*), col0) FROM t GROUP BY col0", {C::kAggregateWithColumn}},
        {"SELECT 1 FROM t GROUP BY col0 HAVING COUNT(*) NOT BETWEEN - 50 AND + col0",
         {C::kAggregateWithColumn, C::kSymmetricBetween}},
        {"SELECT CASE col1 WHEN 1 THEN 2 ELSE MAX(col1) END * col1 FROM t GROUP BY col1",
         {C::kAggregateWithColumn}},
        // Apart: items, predicates joined by AND, aliases, subqueries.
        {"SELECT col0, COUNT(*) AS col1, MAX(col1) col2 FROM t GROUP BY col0", {}},
        {"SELECT col0 FROM t GROUP BY col0 HAVING col0 > 1 AND COUNT(*) BETWEEN 1 AND 2",
         {C::kSymmetricBetween}},
        {"SELECT col0 FROM t WHERE col0 IN (SELECT MAX(col1) FROM u)", {}},
        {"SELECT col0 * 2 col1 FROM t GROUP BY col1, col0", {C::kGroupByAlias}},
        {"SELECT DISTINCT col1 FROM t GROUP BY col1", {}},
        {"SELECT a FROM t INTERSECT SELECT b FROM u", {C::kIntersectExcept}},
        {"SELECT a FROM t UNION (SELECT b FROM u)", {C::kParenthesisedUnion}},
        {"SELECT a FROM t WHERE a > (SELECT AVG(t.a) FROM t)",
         {C::kReusedCorrelationName, C::kIntegerAverage}},
        {"SELECT a FROM t WHERE a > (SELECT MIN(a) FROM t)", {}},
        {"SELECT a FROM t WHERE EXISTS (SELECT 1 FROM t x WHERE x.a < t.a)", {}},
        {"SELECT a FROM t UNION SELECT a FROM t", {}},
        {"SELECT a FROM t CROSS JOIN u", {C::kJoinWithoutOuter}},
        {"SELECT a FROM t INNER JOIN u ON a = b", {}},
        {"SELECT a FROM t WHERE a IN (1, b)", {C::kInListExpression}},
        {"SELECT a FROM t WHERE a IN (1, NULL)", {C::kInListExpression}},
        {"SELECT a FROM t WHERE a IN ()", {C::kInListExpression}},
        {"SELECT a FROM t WHERE a NOT IN (1, -2, 'x')", {}},
        {"SELECT 1", {C::kSelectWithoutFrom}},
        {"SELECT a || b FROM t", {C::kConcatOperator}},
        {"SELECT a FROM t ORDER BY a + 1", {C::kOrderByExpression}},
        {"SELECT a FROM t ORDER BY 1 DESC, t.a, b", {}},
        {"SELECT a FROM t GROUP BY a * 2", {C::kGroupByExpression}},
        {"SELECT a FROM t WHERE a LIKE b", {C::kLikeColumnPattern}},
        {"INSERT INTO t VALUES (1 + 2)", {C::kValuesExpression}},
        {"DROP TABLE IF EXISTS t", {C::kIfExists}},
        {"CREATE VIEW v AS SELECT a FROM t", {C::kViewOrTrigger}},
        {"SELECT a / b FROM t", {C::kDivisionByZero}},
        {"SELECT a FROM t WHERE a BETWEEN 1 AND 2", {C::kSymmetricBetween}},
    };
    for (const auto& [sql, want] : cases) {
        // Respelling first removes what the translator can solve. MIN(a) over t inside a query on
        // t gets an alias and is not reported, while AVG(t.a) keeps the reused name and is.
        const std::vector<Construct> found = FindConstructs(ToDialect(Tokenize(sql)));
        // Compared as sets, so neither the order of the findings nor a construct found twice
        // matters.
        EXPECT_EQ(std::set<C>(found.begin(), found.end()), want) << sql;
    }
}

TEST(SltConstructs, EveryConstructHasItsEntry) {
    const std::vector<Difference>& list = Differences();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The list is indexed by the enumerator, so entry i must describe construct i. An
        // enumerator added in the middle without an entry at the same place makes the later ones
        // fail here.
        EXPECT_EQ(static_cast<std::size_t>(list[i].construct), i);
        EXPECT_FALSE(list[i].name.empty());
        EXPECT_FALSE(list[i].reason.empty());
    }
    // Comparing addresses shows that the lookup returns the list's own entry and not a copy, and
    // that the list ends with this construct.
    EXPECT_EQ(&DifferenceOf(Construct::kNumericNullStored), &list.back());
}

}  // namespace
}  // namespace ks::slt
