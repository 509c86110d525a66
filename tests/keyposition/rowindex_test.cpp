// A table read again for every row of the tables before it, through an
// equality on a column no key covers: read once into an index of its rows
// by that column. The rows are checked against the same query whose
// equality compares expressions, which the tables are read in full for;
// the records read are counted by the table layer.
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
    const struct {
        const char* select;
        const char* plain;    // the same rows, every table read in full
        std::uint64_t reads;  // with the index; 0: not counted
    } cases[] = {
        {"SELECT A.X, B.X FROM A, B WHERE B.Y = A.Z",
         "SELECT A.X, B.X FROM A, B WHERE B.Y + 0 = A.Z + 0", kOnce},
        {"SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON B.Y = A.Z",
         "SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON B.Y + 0 = A.Z + 0", kOnce},
        {"SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON A.Z = B.Y AND B.T = 'v1' WHERE A.X > 3",
         "SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON A.Z + 0 = B.Y + 0 AND B.T = 'v1' "
         "WHERE A.X > 3",
         0},
        {"SELECT A.X FROM A WHERE EXISTS (SELECT * FROM B WHERE B.Y = A.Z)",
         "SELECT A.X FROM A WHERE EXISTS (SELECT * FROM B WHERE B.Y + 0 = A.Z + 0)", 0},
        // Across types: an integer against doubles, text against text
        // with trailing blanks.
        {"SELECT A.X, B.X FROM A, B WHERE B.D = A.Z",
         "SELECT A.X, B.X FROM A, B WHERE B.D + 0 = A.Z + 0", kOnce},
        {"SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON B.T = A.S",
         "SELECT A.X, B.X FROM A LEFT OUTER JOIN B ON {fn RTRIM(B.T)} = {fn RTRIM(A.S)}", kOnce},
        // Two alternatives: no index of one column serves both.
        {"SELECT A.X, B.X FROM A, B WHERE B.Y = A.Z OR B.X = 3",
         "SELECT A.X, B.X FROM A, B WHERE B.Y + 0 = A.Z + 0 OR B.X + 0 = 3", 0},
    };
    for (const auto& c : cases) {
        const std::vector<Row> expected = Rows(c.plain);
        ASSERT_FALSE(expected.empty()) << c.plain;
        ASSERT_NE(expected.front().front(), "error:") << c.plain;
        const std::uint64_t before = datasrc::ThreadRecordsRead();
        EXPECT_THAT(Rows(c.select), UnorderedElementsAreArray(expected)) << c.select;
        if (c.reads != 0) {
            EXPECT_EQ(datasrc::ThreadRecordsRead() - before, c.reads) << c.select;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RowIndex, ::testing::Values(kFileKinds[0], kFileKinds[1]), [](const auto& info) {
        return std::string(info.param.label == std::string("D-ISAM") ? "DIsam" : info.param.label);
    });

}  // namespace ks::test::rowindex
