// A table read again for every row of the tables before it, through an
// equality on a column or an expression of its own that no key covers, or
// with no equality at all: read once into an index of its rows. The rows
// are checked against the same query with every table restricted by a key
// range that holds all its rows, which reads them by key for every row
// before them; the records read are counted by the table layer.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/datasrc/recordsread.h"
#include "tests/datasrc/table_files.h"
#include "tests/rowfetcher/fetch_fixture.h"

// The program's other file registers the data source libraries.
namespace ks::test::rowindex {

using ::testing::UnorderedElementsAreArray;

constexpr int kRows = 20;
const std::string kMin = "-2147483648";
const std::string kMax = "2147483647";

class RowIndex : public SqlOnTempFiles, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        SqlOnTempFiles::SetUp();
        file_type_ = GetParam().type;
        // Z, Y: small integers with NULLs and the ends of INTEGER; S, T:
        // text with and without trailing blanks; D: halves and wholes.
        std::vector<Row> a;
        std::vector<Row> b;
        for (int i = 1; i <= kRows; ++i) {
            const std::string n = std::to_string(i);
            a.push_back({n, i % 9 == 0 ? "-" : std::to_string(i % 7), "v" + std::to_string(i % 6)});
            b.push_back({n, i % 8 == 0 ? "-" : std::to_string(i % 5),
                         "v" + std::to_string(i % 4) + "  ",
                         std::to_string(i / 2) + (i % 2 == 0 ? ".0" : ".5")});
        }
        a.push_back({"21", kMin, "w"});
        a.push_back({"22", kMax, "w"});
        b.push_back({"21", kMax, "-", "-"});
        b.push_back({"22", kMin, "w", "-"});
        Table("CREATE TABLE A (X INTEGER, Z INTEGER, S CHAR(6), PRIMARY KEY (X))", a);
        Table("CREATE TABLE B (X INTEGER, Y INTEGER, T VARCHAR(8), D DOUBLE, PRIMARY KEY (X))", b);
    }
};

TEST_P(RowIndex, InnerTableIsReadOnceAndGivesTheRowsOfAPlainRead) {
    constexpr std::uint64_t kOnce = 2 * (kRows + 2);
    // Key ranges holding every row: each table is then read by key, the
    // equality tested as a filter.
    const std::string a_by_key = "A.X > 0";
    const std::string b_by_key = "B.X > 0";
    const struct {
        std::string select;
        std::string plain;    // the same rows, read by key
        std::uint64_t reads;  // with the index; 0: not counted
    } cases[] = {
        {"SELECT A.X, B.X FROM A, B WHERE B.Y = A.Z",
         "SELECT A.X, B.X FROM A, B WHERE B.Y = A.Z AND " + a_by_key + " AND " + b_by_key, kOnce},
        {"SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON B.Y = A.Z",
         "SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON B.Y = A.Z AND " + b_by_key + " WHERE " +
             a_by_key,
         kOnce},
        {"SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON A.Z = B.Y AND B.T = 'v1' WHERE A.X > 3",
         "SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON A.Z = B.Y AND B.T = 'v1' AND " + b_by_key +
             " WHERE A.X > 3",
         0},
        {"SELECT A.X FROM A WHERE EXISTS (SELECT * FROM B WHERE B.Y = A.Z)",
         "SELECT A.X FROM A WHERE " + a_by_key +
             " AND EXISTS (SELECT * FROM B WHERE B.Y = A.Z AND " + b_by_key + ")",
         0},
        // Across types: an integer against doubles, text against text
        // with trailing blanks.
        {"SELECT A.X, B.X FROM A, B WHERE B.D = A.Z",
         "SELECT A.X, B.X FROM A, B WHERE B.D = A.Z AND " + a_by_key + " AND " + b_by_key, kOnce},
        {"SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON B.T = A.S",
         "SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON B.T = A.S AND " + b_by_key + " WHERE " +
             a_by_key,
         kOnce},
        // Two alternatives: no index of one column serves both; the inner
        // table is read once all the same, every row for every outer row.
        {"SELECT A.X, B.X FROM A, B WHERE B.Y = A.Z OR B.X = 3",
         "SELECT A.X, B.X FROM A, B WHERE (B.Y = A.Z OR B.X = 3) AND " + a_by_key + " AND " +
             b_by_key,
         kOnce},
        // Expressions of each table: the inner one indexed by its value,
        // also across types, through a function and with the sides swapped.
        {"SELECT A.X, B.X FROM A, B WHERE B.Y + 0 = A.Z + 0",
         "SELECT A.X, B.X FROM A, B WHERE B.Y + 0 = A.Z + 0 AND " + a_by_key + " AND " + b_by_key,
         kOnce},
        {"SELECT A.X, B.X FROM A, B WHERE A.Z + 0 = B.D * 2",
         "SELECT A.X, B.X FROM A, B WHERE A.Z + 0 = B.D * 2 AND " + a_by_key + " AND " + b_by_key,
         kOnce},
        {"SELECT A.X, B.X FROM A, B WHERE {fn UCASE(B.T)} = {fn UCASE(A.S)}",
         "SELECT A.X, B.X FROM A, B WHERE {fn UCASE(B.T)} = {fn UCASE(A.S)} AND " + a_by_key +
             " AND " + b_by_key,
         kOnce},
        {"SELECT A.X, B.X FROM A, B WHERE A.Z = B.Y * 1",
         "SELECT A.X, B.X FROM A, B WHERE A.Z = B.Y * 1 AND " + a_by_key + " AND " + b_by_key,
         kOnce},
        // No equality: each table's own condition where it is read.
        {"SELECT A.X, B.X FROM A, B WHERE A.Z + 0 < 2 AND B.Y + 0 > 3",
         "SELECT A.X, B.X FROM A, B WHERE A.Z + 0 < 2 AND B.Y + 0 > 3 AND " + a_by_key + " AND " +
             b_by_key,
         kOnce},
        {"SELECT A.X, B.X FROM A, B WHERE (A.Z + 0 = 1 AND B.Y + 0 = 4) OR (A.X + 0 = 2 AND B.X + "
         "0 = 3)",
         "SELECT A.X, B.X FROM A, B WHERE ((A.Z + 0 = 1 AND B.Y + 0 = 4) OR (A.X + 0 = 2 AND B.X + "
         "0 "
         "= 3)) AND " +
             a_by_key + " AND " + b_by_key,
         kOnce},
        // An inner join's ON, a correlated subquery over an expression.
        {"SELECT A.X, B.X FROM A INNER JOIN B ON B.Y + 0 = A.Z + 0",
         "SELECT A.X, B.X FROM A INNER JOIN B ON B.Y + 0 = A.Z + 0 AND " + b_by_key + " WHERE " +
             a_by_key,
         kOnce},
        {"SELECT A.X FROM A WHERE EXISTS (SELECT * FROM B WHERE B.Y + 0 = A.Z + 0)",
         "SELECT A.X FROM A WHERE " + a_by_key +
             " AND EXISTS (SELECT * FROM B WHERE B.Y + 0 = A.Z + 0 AND " + b_by_key + ")",
         0},
        // A correlated subquery inside the join, over an expression.
        {"SELECT A.X, B.X FROM A, B WHERE B.Y + 0 = A.Z + 0 AND B.X = (SELECT MAX(C.X) FROM B C "
         "WHERE C.Y + 0 = B.Y + 0)",
         "SELECT A.X, B.X FROM A, B WHERE B.Y + 0 = A.Z + 0 AND " + a_by_key + " AND " + b_by_key +
             " AND B.X = (SELECT MAX(C.X) FROM B C WHERE C.Y + 0 = B.Y + 0 AND C.X > 0)",
         0},
    };
    for (const auto& c : cases) {
        const std::vector<Row> expected = Rows(c.plain);
        ASSERT_FALSE(expected.empty()) << c.plain;
        // Rows stops at its cap: counted reads need every row read.
        ASSERT_TRUE(c.reads == 0 || expected.size() < 100) << c.plain;
        for (const Row& row : expected) {
            ASSERT_NE(row.front(), "error:") << c.plain;
        }
        const std::uint64_t before = datasrc::ThreadRecordsRead();
        EXPECT_THAT(Rows(c.select), UnorderedElementsAreArray(expected)) << c.select;
        if (c.reads != 0) {
            EXPECT_EQ(datasrc::ThreadRecordsRead() - before, c.reads) << c.select;
        }
    }
}

// An inner expression whose value cannot be computed for a row that an
// earlier condition keeps from it: the index is given up and the table
// read as before, the rows those of the plain read, no error.
TEST_P(RowIndex, ValueThatCannotBeComputedFallsBackToThePlainRead) {
    const std::string select = "SELECT A.X, B.X FROM A, B WHERE B.Y <> 0 AND A.Z = 12 / B.Y";
    const std::vector<Row> expected = Rows(select + " AND A.X > 0 AND B.X > 0");
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(expected.front().front(), "error:");
    EXPECT_THAT(Rows(select), UnorderedElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Files, RowIndex, ::testing::Values(kFileKinds[0], kFileKinds[1]),
                         [](const auto& param_info) {
                             return std::string(param_info.param.label == std::string("D-ISAM")
                                                    ? "DIsam"
                                                    : param_info.param.label);
                         });

}  // namespace ks::test::rowindex
