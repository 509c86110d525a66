// UPDATE and DELETE whose correlated subquery reads the table they change
// read every row first and then find each again: the rows, kept in the
// order of the file, are found again in one pass over it, not each by a
// read from the file's first record.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/datasrc/table_files.h"
#include "tests/rowfetcher/fetch_fixture.h"

// The libraries of the file kinds are named by the environment that
// keyposition_test.cpp registers for the whole program.
namespace ks::test::changeafterreading {
namespace {

constexpr int kRows = 2000;

struct ChangeCase {
    const char* statement;
    const char* changed;
    const char* check;
    std::vector<Row> rows;
};

class ChangeAfterReading : public SqlOnTempFiles, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        SqlOnTempFiles::SetUp();
        file_type_ = GetParam().type;
        std::vector<Row> rows;
        for (int x = 1; x <= kRows; ++x) {
            rows.push_back({std::to_string(x), std::to_string(x % 7)});
        }
        Table("CREATE TABLE S (X INTEGER, G INTEGER, PRIMARY KEY (X))", rows);
    }
};

TEST_P(ChangeAfterReading, RowsFoundAgainInOnePass) {
    const std::string all = std::to_string(kRows - 1);
    const std::vector<ChangeCase> cases = {
        // Every row but the first has a row before it; each must see the
        // table as it was, so every G grows by one.
        {"UPDATE S SET G = G + 1 WHERE EXISTS (SELECT * FROM S S2 WHERE S2.X = S.X - 1)",
         all.c_str(),
         "SELECT COUNT(*), SUM(G) FROM S WHERE G = MOD(X, 7) + 1",
         {{all, std::to_string([] {
               long long sum = 0;
               for (int x = 2; x <= kRows; ++x) {
                   sum += x % 7 + 1;
               }
               return sum;
           }())}}},
        // Every row but the last has a row after it.
        {"DELETE FROM S WHERE EXISTS (SELECT * FROM S S2 WHERE S2.X = S.X + 1)",
         all.c_str(),
         "SELECT X FROM S",
         {{std::to_string(kRows)}}},
    };
    for (const ChangeCase& c : cases) {
        ASSERT_EQ(Rows(c.statement), (std::vector<Row>{{c.changed}})) << c.statement;
        // The rows read once, then found again: about twice the file, where
        // a read from the first record for each would be about half its
        // square.
        EXPECT_LE(table_reads_["S"], static_cast<std::uint64_t>(3 * kRows)) << c.statement;
        EXPECT_EQ(Rows(c.check), c.rows) << c.check;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ChangeAfterReading, ::testing::ValuesIn(AvailableKinds()),
                         [](const auto& param_info) { return KindName(param_info.param); });

}  // namespace
}  // namespace ks::test::changeafterreading
