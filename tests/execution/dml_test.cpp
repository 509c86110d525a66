// Values at the edges of their columns' types through INSERT and UPDATE:
// kept exactly, or refused with the statement's rows before them kept.
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Edges = EngineTest;

TEST_F(Edges, ValuesAtTheEdgesOfTheirTypes) {
    struct Case {
        const char* statement;
        const char* refusal;  // null: one row written
    };
    const Case cases[] = {
        {"INSERT INTO E VALUES (-32768, -2147483648, 'a')", nullptr},
        {"INSERT INTO E VALUES (32767, 2147483647, 'xyz')", nullptr},
        {"INSERT INTO E VALUES (32768, 0, 'a')", "22003"},
        {"INSERT INTO E VALUES (-32769, 0, 'a')", "22003"},
        {"INSERT INTO E VALUES (0, 2147483648, 'a')", "22003"},
        {"INSERT INTO E VALUES (0, 0, 'abcd')", "22001"},
        {"UPDATE E SET S = S + 1 WHERE S = 32767", "22003"},
        {"UPDATE E SET S = S - 1 WHERE S = -32768", "22003"},
    };
    Table("CREATE TABLE E (S SMALLINT, I INTEGER, C CHAR(3))");
    for (const Case& c : cases) {
        const std::vector<Row> rows = Run(c.statement);
        if (c.refusal == nullptr) {
            EXPECT_EQ(rows, Rows({{"1"}})) << c.statement;
        } else {
            EXPECT_THAT(rows, ElementsAre(Row{"0"}, ElementsAre("error:", HasSubstr(c.refusal))))
                << c.statement;
        }
    }
    EXPECT_EQ(Run("SELECT S, I, C FROM E ORDER BY S"),
              Rows({{"-32768", "-2147483648", "a"}, {"32767", "2147483647", "xyz"}}));
}

// Columns an INSERT does not name keep the zero bytes of the cleared
// record.
TEST_F(Edges, ColumnsNotNamedAreZero) {
    Table("CREATE TABLE E (S SMALLINT, I INTEGER, C CHAR(3))");
    EXPECT_EQ(Run("INSERT INTO E (I) VALUES (5)"), Rows({{"1"}}));
    EXPECT_EQ(Run("SELECT I FROM E WHERE S = 0"), Rows({{"5"}}));
}

}  // namespace
}  // namespace ks::test
