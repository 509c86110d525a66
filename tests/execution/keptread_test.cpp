// A prepared statement executed again after its table changed: the second
// execution reads the table as it is then, whether the change came through
// another statement or another program rewrote or replaced the file. The file is made
// to look settled (changed an hour ago) before the first execution, so that
// the handle that execution read through may be kept for the next one.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

namespace fs = std::filesystem;

class KeptRead : public EngineTest, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        if (!KindAvailable(GetParam())) {
            GTEST_SKIP() << "no " << GetParam().label << " files in this build";
        }
        Start("", GetParam());
    }
};

struct KeptReadCase {
    const char* change;
    const char* query;
    std::vector<Row> first;
    std::vector<Row> second;
};

TEST_P(KeptRead, TheSecondExecutionReadsTheTableAsItIsThen) {
    const std::vector<Row> all = Rows({{"1", "a"}, {"2", "b"}, {"3", "c"}});
    const std::vector<Row> other = Rows({{"7", "x"}, {"8", "y"}});
    const KeptReadCase cases[] = {
        {"nothing", "SELECT ID, NAME FROM K ORDER BY ID", all, all},
        {"nothing", "SELECT NAME FROM K WHERE ID = 2", Rows({{"b"}}), Rows({{"b"}})},
        {"insert", "SELECT ID, NAME FROM K ORDER BY ID", all,
         Rows({{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}})},
        {"insert", "SELECT NAME FROM K WHERE ID = 4", {}, Rows({{"d"}})},
        {"rewrite", "SELECT ID, NAME FROM K ORDER BY ID", all, other},
        {"rewrite", "SELECT NAME FROM K WHERE ID = 8", {}, Rows({{"y"}})},
        {"replace", "SELECT ID, NAME FROM K ORDER BY ID", all, other},
        {"replace", "SELECT NAME FROM K WHERE ID = 8", {}, Rows({{"y"}})},
    };
    int round = 0;
    for (const KeptReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.change) + ": " + c.query);
        // Each case on tables of its own.
        const std::string k = "K" + std::to_string(++round);
        const std::string l = "L" + std::to_string(round);
        Table("CREATE TABLE " + k + " (ID INTEGER, NAME CHAR(8), PRIMARY KEY (ID))",
              {"INSERT INTO " + k + " VALUES (1, 'a')", "INSERT INTO " + k + " VALUES (2, 'b')",
               "INSERT INTO " + k + " VALUES (3, 'c')"});
        Table("CREATE TABLE " + l + " (ID INTEGER, NAME CHAR(8), PRIMARY KEY (ID))",
              {"INSERT INTO " + l + " VALUES (7, 'x')", "INSERT INTO " + l + " VALUES (8, 'y')"});
        const std::vector<fs::path> from = FilesOf(l);
        const std::vector<fs::path> to = FilesOf(k);
        const std::string_view change = c.change;
        if (change != "nothing" && change != "insert" && to.empty()) {
            continue;  // a file in memory: no other program reaches it
        }
        Settle(k);
        std::string text = c.query;
        text.replace(text.find("FROM K") + 5, 1, k);
        Prepared query(queue_, handle_, text, "");
        ASSERT_NE(query.get(), nullptr) << Dump();
        EXPECT_EQ(Execute(query.get()), c.first);
        if (change == "insert") {
            ASSERT_EQ(Run("INSERT INTO " + k + " VALUES (4, 'd')"), Rows({{"1"}}));
        } else if (change != "nothing") {
            // Rewritten in place, or deleted and made anew under its name.
            ASSERT_EQ(from.size(), to.size());
            for (std::size_t i = 0; i < to.size(); ++i) {
                if (change == "replace") {
                    fs::remove(to[i]);
                    fs::copy_file(from[i], to[i]);
                } else {
                    std::ofstream(to[i], std::ios::binary | std::ios::trunc)
                        << ReadFileBytes(from[i].string());
                }
            }
        }
        EXPECT_EQ(Execute(query.get()), c.second);
        EXPECT_EQ(Execute(query.get()), c.second);
    }
    EXPECT_GT(round, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeptRead, ::testing::ValuesIn(kFileKinds), KindTestName);

}  // namespace
}  // namespace ks::test
