// A prepared join whose inner table is read through a row index, executed
// again after a row was added to that table: each execution makes the
// index anew from the table as it is then.
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

class RowIndexRerun : public EngineTest, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        if (!KindAvailable(GetParam())) {
            GTEST_SKIP() << "no " << GetParam().label << " files in this build";
        }
        Start("", GetParam());
    }
};

TEST_P(RowIndexRerun, EachExecutionIndexesTheInnerTableAsItIsThen) {
    const struct {
        const char* join;  // over outer table O{n} and inner table I{n}
        std::vector<Row> first;
        std::vector<Row> second;
    } cases[] = {
        // By a column no key covers, by an expression, by no equality.
        {"SELECT O.ID, I.ID FROM O{n} O, I{n} I WHERE I.V = O.V ORDER BY 1, 2", Rows({{"1", "10"}}),
         Rows({{"1", "10"}, {"2", "11"}})},
        {"SELECT O.ID, I.ID FROM O{n} O, I{n} I WHERE I.V + 0 = O.V + 0 ORDER BY 1, 2",
         Rows({{"1", "10"}}), Rows({{"1", "10"}, {"2", "11"}})},
        {"SELECT O.ID, I.ID FROM O{n} O, I{n} I WHERE O.V + 0 > 0 AND I.V + 0 > 1 ORDER BY 1, 2",
         {},
         Rows({{"1", "11"}, {"2", "11"}})},
    };
    int round = 0;
    for (const auto& c : cases) {
        const std::string n = std::to_string(++round);
        std::string text = c.join;
        for (std::size_t at; (at = text.find("{n}")) != std::string::npos;) {
            text.replace(at, 3, n);
        }
        SCOPED_TRACE(text);
        Table("CREATE TABLE O" + n + " (ID INTEGER, V INTEGER, PRIMARY KEY (ID))",
              {"INSERT INTO O" + n + " VALUES (1, 1)", "INSERT INTO O" + n + " VALUES (2, 2)"});
        Table("CREATE TABLE I" + n + " (ID INTEGER, V INTEGER, PRIMARY KEY (ID))",
              {"INSERT INTO I" + n + " VALUES (10, 1)"});
        Prepared query(queue_, handle_, text, "");
        ASSERT_NE(query.get(), nullptr) << Dump();
        EXPECT_EQ(Execute(query.get()), c.first);
        ASSERT_EQ(Run("INSERT INTO I" + n + " VALUES (11, 2)"), Rows({{"1"}}));
        EXPECT_EQ(Execute(query.get()), c.second);
        EXPECT_EQ(Execute(query.get()), c.second);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RowIndexRerun, ::testing::ValuesIn(kFileKinds), KindTestName);

}  // namespace
}  // namespace ks::test
