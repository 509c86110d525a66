// A statement that fails half way through its rows: the rows before the
// failure keep their change, the failing row and the rows after it are
// untouched, and no row is lost or doubled. On temporary files, the
// stand-in D-ISAM library and Micro Focus files through GnuCOBOL's handler.
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct FailureCase {
    FileKind kind;
    const char* autocommit;
};

class HalfWay : public EngineTest, public ::testing::WithParamInterface<FailureCase> {
  protected:
    void SetUp() override {
        if (!KindAvailable(GetParam().kind)) {
            GTEST_SKIP() << "no " << GetParam().kind.label << " files in this build";
        }
        Start("", GetParam().kind);
    }
    // The rows of S, ordered.
    std::vector<Row> Table() { return Run("SELECT ID, NAME FROM S ORDER BY NAME"); }
    std::vector<Row> Failing(const std::string& statement) {
        return Run(statement, std::string("Autocommit=") + GetParam().autocommit);
    }
};

TEST_P(HalfWay, UpdateKeepsTheRowsBeforeTheFailure) {
    EngineTest::Table("CREATE TABLE S (ID SMALLINT, NAME CHAR(3), PRIMARY KEY (NAME))",
                      {"INSERT INTO S VALUES (1, 'a')", "INSERT INTO S VALUES (40, 'b')",
                       "INSERT INTO S VALUES (2, 'c')"});
    EXPECT_THAT(Failing("UPDATE S SET ID = ID * 1000"),
                ElementsAre(Row{"1"}, ElementsAre("error:", HasSubstr("22003"))));
    EXPECT_EQ(Table(), Rows({{"1000", "a"}, {"40", "b"}, {"2", "c"}}));
}

// A changed key deletes and rewrites the record; the table is read in file
// order so that no row is met twice.
TEST_P(HalfWay, KeyUpdateKeepsEveryRowOnce) {
    EngineTest::Table("CREATE TABLE S (ID SMALLINT, NAME CHAR(3), PRIMARY KEY (ID))",
                      {"INSERT INTO S VALUES (1, 'a')", "INSERT INTO S VALUES (2, 'b')",
                       "INSERT INTO S VALUES (40, 'c')", "INSERT INTO S VALUES (3, 'd')"});
    const std::vector<Row> rows = Failing("UPDATE S SET ID = ID * 1000");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_THAT(rows[1], ElementsAre("error:", HasSubstr("22003")));
    const std::vector<Row> after = Table();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2], (Row{"40", "c"}));
    const long changed = std::stol(rows[0][0]);
    long thousands = 0;
    for (const Row& row : after) {
        thousands += std::stol(row[0]) >= 1000 ? 1 : 0;
    }
    EXPECT_EQ(thousands, changed);
}

// Changed keys move their records: every row is changed once, and the
// statement ends.
TEST_P(HalfWay, KeyUpdateChangesEveryRowOnce) {
    EngineTest::Table("CREATE TABLE S (ID SMALLINT, NAME CHAR(3), PRIMARY KEY (ID))",
                      {"INSERT INTO S VALUES (1, 'a')", "INSERT INTO S VALUES (2, 'b')",
                       "INSERT INTO S VALUES (3, 'c')"});
    EXPECT_EQ(Failing("UPDATE S SET ID = ID + 10"), Rows({{"3"}}));
    EXPECT_EQ(Table(), Rows({{"11", "a"}, {"12", "b"}, {"13", "c"}}));
    EXPECT_EQ(Failing("UPDATE S SET ID = ID - 10, NAME = 'x' WHERE ID > 11"), Rows({{"2"}}));
    EXPECT_EQ(Run("SELECT ID, NAME FROM S ORDER BY ID"),
              Rows({{"2", "x"}, {"3", "x"}, {"11", "a"}}));
}

TEST_P(HalfWay, DeleteKeepsTheRowsFromTheFailureOn) {
    EngineTest::Table("CREATE TABLE S (ID SMALLINT, NAME CHAR(3), PRIMARY KEY (NAME))",
                      {"INSERT INTO S VALUES (50, 'a')", "INSERT INTO S VALUES (40, 'b')",
                       "INSERT INTO S VALUES (60, 'c')"});
    EXPECT_THAT(Failing("DELETE FROM S WHERE 10 / (ID - 40) > 0"),
                ElementsAre(Row{"1"}, ElementsAre("error:", HasSubstr("22012"))));
    EXPECT_EQ(Table(), Rows({{"40", "b"}, {"60", "c"}}));
}

TEST_P(HalfWay, InsertKeepsTheRowsWrittenBeforeTheFailure) {
    EngineTest::Table("CREATE TABLE S (ID SMALLINT, NAME CHAR(3), PRIMARY KEY (NAME))");
    EngineTest::Table("CREATE TABLE R (ID INTEGER, NAME CHAR(3), PRIMARY KEY (NAME))",
                      {"INSERT INTO R VALUES (1, 'a')", "INSERT INTO R VALUES (40, 'b')",
                       "INSERT INTO R VALUES (2, 'c')"});
    EXPECT_THAT(Failing("INSERT INTO S SELECT ID * 1000, NAME FROM R"),
                ElementsAre(Row{"1"}, ElementsAre("error:", HasSubstr("22003"))));
    EXPECT_EQ(Table(), Rows({{"1000", "a"}}));
    // A value too long for its column is refused, not cut.
    EXPECT_THAT(Failing("INSERT INTO S VALUES (7, 'abcd')"),
                ElementsAre(Row{"0"}, ElementsAre("error:", HasSubstr("22001"))));
    EXPECT_EQ(Table(), Rows({{"1000", "a"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, HalfWay,
    ::testing::Values(FailureCase{{"Temp", 11}, "On"}, FailureCase{{"Temp", 11}, "Off"},
                      FailureCase{{"DISAM", 8}, "On"}, FailureCase{{"DISAM", 8}, "Off"},
                      FailureCase{{"MicroFocus", 1}, "On"}, FailureCase{{"MicroFocus", 1}, "Off"}),
    [](const auto& param_info) {
        return std::string(param_info.param.kind.label) + "_" + param_info.param.autocommit;
    });

}  // namespace
}  // namespace ks::test
