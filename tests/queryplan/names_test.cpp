// What the compiler refuses, with its exact messages: names in scope,
// FROM lists, result columns, INSERT lists, FOR UPDATE and UNION.
#include <gmock/gmock.h>

#include "tests/queryplan/catalog.h"

namespace {

using ks::test::Compiled;
using ks::test::Refusal;
using ks::test::TableSource;

// Compiles one SQL statement per case against the shared test tables and compares the compiler's
// messages with the expected ones, word for word. A case holds the statement, its messages and
// optional attributes; one parameterized test runs the cases of all the suites, each on table
// definitions of its own. The statements are written out or put together by helpers that produce
// long FROM lists, nested joins and lists of a thousand tables, so that names are also looked up
// at sizes no one would type.
struct RefusalCase {
    std::string sql;
    std::vector<std::string> messages;  // empty: the statement compiles
    // Handed to Compiled as it is, null included. The GROUP BY cases need it: the same statement
    // compiles without attributes and is refused under CompliantSql=Yes.
    const char* attributes = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Without it a failing case would be shown as the bytes of the struct, not as its
// SQL.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.sql;
}

// Adds nothing to the parameter. The suites below share this one fixture, so each needs a prefix
// of its own, such as Names or Changes.
class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, GiveTheirMessages) {
    const RefusalCase& c = GetParam();
    // Made anew for each case, so nothing a statement does to the source can reach the next one.
    TableSource source;
    ks::test::AddTables(source);
    Compiled compiled(source, c.sql, c.attributes);
    // Compares whole vectors: a missing message, an extra one or a different order fails as much
    // as a wrong word.
    EXPECT_EQ(compiled.messages(), c.messages);
    // Ties the two results together: a refused statement must leave no statement object, and one
    // without messages must give one.
    EXPECT_EQ(compiled.statement() != nullptr, c.messages.empty());
}

// Ends in two spaces, after which a case appends the column name. The spelling is part of the
// comparison and has to match what the compiler reports.
const std::string kAmbiguous =
    "The selected column is defined in more than one table and therfore must be qualified  ";
// The name appended here is the one that clashes, not the table behind it: "A X, B X" reports X,
// while "A X, A Y" compiles although both are table A.
const std::string kTwice =
    "The selected table is specified more than once in the FROM clause; use correlation names  ";
// Has no spaces at its end, unlike the two above. A wrong number of values gives the bare text; a
// column listed twice is appended directly, so X gives a message ending in "onceX".
const std::string kMismatch =
    "Insert value list does not match the column list or an insert column is defined more than "
    "once";

// A and B share ID and NAME, while AONLY and BONLY exist in one table each, which decides whether
// a bare name is ambiguous. A name repeated within one FROM list and a name repeated between a
// query and its subquery get different messages. The "Column not found" cases pass 42S22; the
// other refusals here leave Refusal its default state.
INSTANTIATE_TEST_SUITE_P(
    Names, Refusals,
    ::testing::Values(
        RefusalCase{"SELECT ID FROM A, B", {Refusal(kAmbiguous + "ID")}},
        RefusalCase{"SELECT A.ID, B.ID, AONLY, BONLY FROM A, B", {}},
        RefusalCase{"SELECT * FROM A, A", {Refusal(kTwice + "A")}},
        RefusalCase{"SELECT * FROM A X, A Y", {}},
        RefusalCase{"SELECT * FROM A X, B X", {Refusal(kTwice + "X")}},
        RefusalCase{"SELECT NOPE FROM A", {Refusal("Column not found  \"NOPE\"", "42S22")}},
        RefusalCase{"SELECT A.NOPE FROM A", {Refusal("Column not found  \"A.NOPE\"", "42S22")}},
        RefusalCase{"SELECT Z.ID FROM A", {Refusal("Table not found  \"Z\"")}},
        RefusalCase{"SELECT * FROM NOSUCH", {Refusal("Table not found  \"NOSUCH\"")}},
        RefusalCase{"SELECT Q.* FROM A", {Refusal("Table not found  \"Q\"")}},
        RefusalCase{"SELECT B.* FROM A, B", {}},
        // Correlation names are unique across a query and its subqueries.
        RefusalCase{"SELECT * FROM A X WHERE EXISTS (SELECT * FROM B X)",
                    {Refusal("Duplicate correlation name  X")}},
        RefusalCase{"SELECT * FROM A WHERE EXISTS (SELECT * FROM A)",
                    {Refusal("Duplicate correlation name  A")}},
        // An outer table is reached by a qualified name only.
        RefusalCase{"SELECT * FROM A O WHERE EXISTS (SELECT * FROM B WHERE B.ID = O.ID)", {}},
        RefusalCase{"SELECT * FROM A WHERE EXISTS (SELECT * FROM B WHERE BONLY = AONLY)",
                    {Refusal("Column not found  \"AONLY\"", "42S22")}},
        RefusalCase{"SELECT * FROM A WHERE EXISTS (SELECT * FROM B WHERE BONLY = Z.AONLY)",
                    {Refusal("Table not found  \"Z\"")}},
        // A subquery beside this one is not in scope.
        RefusalCase{"SELECT * FROM A WHERE EXISTS (SELECT * FROM B) AND "
                    "EXISTS (SELECT * FROM C WHERE C.ID = B.ID)",
                    {Refusal("Table not found  \"B\"")}}));

// A FROM list of A and seven copies of B: long enough to be searched
// through its name index, with the same answers as a short one.
std::string LongFrom(std::string_view joiner = ", ") {
    // These are seven characters, and the suites below rely on it: LongFrom(", ").substr(7) cuts
    // them off and leaves ", B Y1, B Y2" and so on to ", B Y7", ready to extend another FROM list.
    // A different head needs a different offset there.
    std::string from = " FROM A";
    for (int i = 1; i <= 7; ++i) {
        from += std::string(joiner) + "B Y" + std::to_string(i);
    }
    return from;
}

// The same tables as nested joins whose ON conditions name the tables
// they join, so that names are resolved while the FROM list still grows.
std::string LongJoin() {
    // Built from the innermost join outwards. The first pass, with i at 7, gives "B Y7 INNER JOIN
    // B Y8 ON Y8.BONLY = Y7.ID AND BONLY IS NULL"; the next puts "B Y6 INNER JOIN" before it and
    // its own ON after it.
    std::string from = "B Y8";
    for (int i = 7; i >= 0; --i) {
        // The outermost table is A without a correlation name, so its ON condition reads "Y1.BONLY
        // = A.ID".
        const std::string y = i == 0 ? "A" : "Y" + std::to_string(i);
        const std::string next = "Y" + std::to_string(i + 1);
        // The bare BONLY is there to be refused. Even the innermost join has two copies of B in
        // scope, so each of the eight passes adds exactly one ambiguous name.
        from = (i == 0 ? "A" : "B " + y) + " INNER JOIN " + from + " ON " + next + ".BONLY = " + y +
               ".ID AND BONLY IS NULL";
    }
    return " FROM " + from;
}

// Y7 is the last name in the list and Y8 the first one past it, so the two cases test its end from
// both sides. The list with X at both ends makes the clash span all eight entries. In the subquery
// case the appended tables follow "B Y0", and A is still reached from outside by its qualified
// name.
INSTANTIATE_TEST_SUITE_P(
    LongFromLists, Refusals,
    ::testing::Values(
        RefusalCase{"SELECT AONLY, Y7.BONLY, A.ID" + LongFrom(), {}},
        RefusalCase{"SELECT BONLY" + LongFrom(), {Refusal(kAmbiguous + "BONLY")}},
        RefusalCase{"SELECT ID" + LongFrom(), {Refusal(kAmbiguous + "ID")}},
        RefusalCase{"SELECT NOPE" + LongFrom(), {Refusal("Column not found  \"NOPE\"", "42S22")}},
        RefusalCase{"SELECT Y8.ID" + LongFrom(), {Refusal("Table not found  \"Y8\"")}},
        RefusalCase{"SELECT y3.bonly" + LongFrom(), {}},
        RefusalCase{"SELECT * FROM A X, B Y1, B Y2, B Y3, B Y4, B Y5, B Y6, B X",
                    {Refusal(kTwice + "X")}},
        RefusalCase{"SELECT * FROM A WHERE EXISTS (SELECT Y1.ID FROM B Y0" +
                        LongFrom(", ").substr(7) + " WHERE Y2.ID = A.ID AND Y0.BONLY = 1)",
                    {}},
        // BONLY is in every joined B: ambiguous in each of the eight ONs.
        RefusalCase{"SELECT A.ID" + LongJoin(),
                    std::vector<std::string>(8, Refusal(kAmbiguous + "BONLY"))}));

// " FROM A X1, ..., A Xn" and what follows, for FROM lists of thousands of
// tables: their names are checked through the query's indexes, table and
// correlation names without regard to case, as in a short list.
std::string ManyTables(int count, const std::string& tail = "") {
    // X1 stands outside the loop because it has no comma before it. The tail is appended unchanged
    // and must bring its own comma or space: ManyTables(3, ", B x500") gives " FROM A X1, A X2, A
    // X3, B x500".
    std::string from = " FROM A X1";
    for (int i = 2; i <= count; ++i) {
        from += ", A X" + std::to_string(i);
    }
    return from + tail;
}

// X1001 is one past the last table, and x500 clashes with X500 only if case is ignored. In the
// cases with a long subquery, the tail given to ManyTables opens a parenthesis that the string
// after LongFrom closes, so these pieces have to be changed together.
INSTANTIATE_TEST_SUITE_P(
    ThousandsOfTables, Refusals,
    ::testing::Values(
        RefusalCase{"SELECT X1.NAME, x1000.AONLY" +
                        ManyTables(1000, " WHERE X1.ID = 5 AND X2.AONLY = x1.ID AND X999.ID = 7"),
                    {}},
        RefusalCase{"SELECT X1.NAME" + ManyTables(1000, ", B x500"), {Refusal(kTwice + "X500")}},
        RefusalCase{"SELECT AONLY" + ManyTables(1000), {Refusal(kAmbiguous + "AONLY")}},
        RefusalCase{"SELECT X1001.ID" + ManyTables(1000), {Refusal("Table not found  \"X1001\"")}},
        RefusalCase{"SELECT X1.ID" + ManyTables(1000, " WHERE EXISTS (SELECT * FROM B X999)"),
                    {Refusal("Duplicate correlation name  X999")}},
        // A subquery of many tables of its own searches the names of the
        // query around it, and those of a subquery compiled before it.
        RefusalCase{"SELECT X1.ID" + ManyTables(1000, " WHERE EXISTS (SELECT * FROM B Y0") +
                        LongFrom(", ").substr(7) + ", C X17)",
                    {Refusal("Duplicate correlation name  X17")}},
        RefusalCase{"SELECT X1.ID" + ManyTables(1000, " WHERE EXISTS (SELECT * FROM C Z) AND ") +
                        "EXISTS (SELECT * FROM B Y0" + LongFrom(", ").substr(7) + ", C z)",
                    {Refusal("Duplicate correlation name  Z")}},
        RefusalCase{"SELECT X1.ID" + ManyTables(1000, " WHERE EXISTS (SELECT * FROM B Y0") +
                        LongFrom(", ").substr(7) + " WHERE Y1.ID = X999.ID)",
                    {}}));

// ORDER BY positions count from 1, so 0 and, with two result columns, 3 are refused. A plain
// SELECT may sort by a column it does not select, such as AONLY; a UNION may not, although AONLY
// is a column of A.
INSTANTIATE_TEST_SUITE_P(
    Results, Refusals,
    ::testing::Values(
        RefusalCase{"SELECT ID FROM A ORDER BY 0",
                    {Refusal("Column in ORDER BY clause does not exist  ")}},
        RefusalCase{"SELECT ID, NAME FROM A ORDER BY 3",
                    {Refusal("Column in ORDER BY clause does not exist  ")}},
        RefusalCase{"SELECT ID, NAME FROM A ORDER BY 2 DESC, AONLY", {}},
        RefusalCase{"SELECT ID, COUNT(*) FROM A", {}},
        RefusalCase{"SELECT ID, COUNT(*) FROM A",
                    {Refusal("The column must be specified in the GROUP BY clause  ID")},
                    "CompliantSql=Yes"},
        RefusalCase{"SELECT ID, COUNT(*) FROM A GROUP BY ID", {}, "CompliantSql=Yes"},
        RefusalCase{"SELECT COUNT(*) FROM A WHERE SUM(ID) > 1",
                    {Refusal("An aggregate function (AVG, COUNT, MAX, MIN, SUM) is used in an "
                             "invalid position  ")}},
        RefusalCase{"SELECT COUNT(*) N FROM A GROUP BY N",
                    {Refusal("An aggregated column is not groupable  ")}},
        RefusalCase{"SELECT ID FROM A UNION SELECT ID, NAME FROM B",
                    {Refusal("Different number of result columns in a UNION clause")}},
        RefusalCase{"SELECT ID FROM A UNION SELECT ID FROM B ORDER BY 2",
                    {Refusal("A column to be sorted in a UNION clause is no result column  ")}},
        RefusalCase{"SELECT ID FROM A UNION SELECT ID FROM B ORDER BY AONLY",
                    {Refusal("A column to be sorted in a UNION clause is no result column  ")}},
        RefusalCase{"SELECT ID FROM A UNION ALL SELECT ID FROM B ORDER BY ID DESC", {}},
        // A dynamic parameter takes its type from its context; alone in the
        // select list it has none.
        RefusalCase{"SELECT ? FROM A",
                    {Refusal("Undefined expression type, possibly caused by an invalid use of "
                             "dynamic parameters")}},
        RefusalCase{"SELECT ? + 1, NAME FROM A WHERE AONLY = ?", {}},
        RefusalCase{"SELECT COUNT(*) FROM A HAVING COUNT(*) > 1", {}},
        RefusalCase{"SELECT NAME, COUNT(*) FROM A GROUP BY NAME HAVING NOPE > 1",
                    {Refusal("Column not found  \"NOPE\"", "42S22")}},
        RefusalCase{"UPDATE T2 SET X = ? WHERE Y = ?", {}}));

// The accepted statements read a single table without grouping. A join, DISTINCT, an aggregate and
// GROUP BY each give the same refusal, since a row of their result need not stand for one row of
// one table.
INSTANTIATE_TEST_SUITE_P(
    ForUpdate, Refusals,
    ::testing::Values(
        RefusalCase{"SELECT * FROM A FOR UPDATE", {}},
        RefusalCase{"SELECT * FROM A WHERE ID = 1 FOR UPDATE OF NAME", {}},
        RefusalCase{"SELECT * FROM A, B FOR UPDATE", {Refusal("Cursor is not updatable")}},
        RefusalCase{"SELECT DISTINCT NAME FROM A FOR UPDATE", {Refusal("Cursor is not updatable")}},
        RefusalCase{"SELECT COUNT(*) FROM A FOR UPDATE", {Refusal("Cursor is not updatable")}},
        RefusalCase{"SELECT ID FROM A GROUP BY ID FOR UPDATE",
                    {Refusal("Cursor is not updatable")}}));

// T2 has the columns X and Y, so an INSERT without a column list needs two values, and both one
// and three are refused. Naming fewer columns is accepted if the values match the names in number.
// Nothing here declares the cursor C1, yet the last case compiles: a positioned UPDATE does not
// need its cursor to exist at this point.
INSTANTIATE_TEST_SUITE_P(
    Changes, Refusals,
    ::testing::Values(
        RefusalCase{"INSERT INTO T2 VALUES (1)", {Refusal(kMismatch, "21S01")}},
        RefusalCase{"INSERT INTO T2 VALUES (1, 2, 3)", {Refusal(kMismatch, "21S01")}},
        RefusalCase{"INSERT INTO T2 VALUES (1, 2)", {}},
        RefusalCase{"INSERT INTO T2 (X, X) VALUES (1, 2)", {Refusal(kMismatch + "X", "21S01")}},
        RefusalCase{"INSERT INTO T2 (X, Y) VALUES (1)", {Refusal(kMismatch, "21S01")}},
        RefusalCase{"INSERT INTO T2 (Y) VALUES (1)", {}},
        RefusalCase{"INSERT INTO T2 (Z) VALUES (1)", {Refusal("Column not found  \"Z\"", "42S22")}},
        RefusalCase{"INSERT INTO NOSUCH VALUES (1)", {Refusal("Table not found  \"NOSUCH\"")}},
        RefusalCase{"INSERT INTO T2 SELECT ID FROM A", {Refusal(kMismatch, "21S01")}},
        RefusalCase{"INSERT INTO T2 (X) SELECT ID, AONLY FROM A", {Refusal(kMismatch, "21S01")}},
        RefusalCase{"INSERT INTO T2 (Y, X) SELECT ID, AONLY FROM A", {}},
        RefusalCase{"INSERT INTO T2 (Y, Y) SELECT ID, AONLY FROM A",
                    {Refusal(kMismatch + "Y", "21S01")}},
        RefusalCase{"UPDATE T2 SET Z = 1", {Refusal("Column not found  \"Z\"", "42S22")}},
        RefusalCase{"UPDATE T2 SET X = Y + 1 WHERE Y > 2", {}},
        RefusalCase{"UPDATE NOSUCH SET X = 1", {Refusal("Table not found  \"NOSUCH\"")}},
        RefusalCase{"DELETE FROM NOSUCH WHERE X = 1", {Refusal("Table not found  \"NOSUCH\"")}},
        RefusalCase{"DELETE FROM T2 WHERE NOPE = 1",
                    {Refusal("Column not found  \"NOPE\"", "42S22")}},
        RefusalCase{"DELETE FROM NOSUCH WHERE CURRENT OF C1",
                    {Refusal("Table not found  \"NOSUCH\"")}},
        // A positioned UPDATE has no query: its values cannot name columns.
        RefusalCase{"UPDATE T2 SET X = Y WHERE CURRENT OF C1",
                    {Refusal("Column not found  \"Y\"", "42S22")}},
        RefusalCase{"UPDATE T2 SET X = 1, Y = NULL WHERE CURRENT OF C1", {}}));

}  // namespace
