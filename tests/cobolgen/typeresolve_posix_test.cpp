// The target type of a column: the TYPES row of its SQL type, else the one
// its fallback chain reaches, with the adjustments of size and digits; and
// the column definitions written with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/cobol/sqlscript.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "tests/cobolgen/work_fixture.h"

namespace {

using namespace ks::cobolgen;
using ks::test::cobolgen::QueueText;
using ks::test::cobolgen::WorkTablesTest;

class TypeResolveTest : public WorkTablesTest {
  protected:
    void UseTypes(const std::vector<TypeRow>& types) {
        ClearWorkTable(queue_, work_, WorkTable::kTypes);
        for (const TypeRow& type : types) {
            ASSERT_EQ(InsertType(queue_, work_, type), DBC_SUCCESS) << QueueText(queue_);
        }
    }
    // The definition of a NOT NULL column of `type`, `size` and `digits`.
    std::string Definition(std::int16_t type, std::int32_t size, std::int16_t digits = 0) {
        ColumnDefinitionContext context{"\"", "  ", 30, true};
        std::string out;
        WriteColumnDefinition(queue_, work_, context, {"c", type, size, digits, 0, "t"}, out);
        EXPECT_EQ(QueueText(queue_), "");
        return out.substr(out.find_last_of(' ', out.find_first_not_of(" \n\"c")) + 1);
    }
};

struct ResolveCase {
    std::int16_t type;
    std::int32_t size;
    std::int16_t digits;
    const char* written;
};

TEST_F(TypeResolveTest, FallbacksOfTheBuiltInList) {
    ASSERT_EQ(LoadTargetTypes(queue_, nullptr), DBC_SUCCESS) << QueueText(queue_);
    const ResolveCase cases[] = {
        {-5, 19, 0, "<no matching type> NOT NULL"},  // BIGINT has no fallback
        {-7, 1, 0, "TINYINT NOT NULL"},
        {9, 10, 0, "DATE NOT NULL"},
        {91, 10, 0, "VARCHAR(10) NOT NULL"},  // as TIMESTAMP (93), as VARCHAR
        {92, 8, 0, "VARCHAR(8) NOT NULL"},
        {93, 26, 6, "VARCHAR(25) NOT NULL"},
        {2, 7, 2, "NUMERIC(7,2) NOT NULL"},
        {2, 18, 18, "NUMERIC(18,18) NOT NULL"},
        {12, 2147483647, 0, "VARCHAR(2147483647) NOT NULL"},
        {-9, 40, 0, "WVARCHAR(40) NOT NULL"},
        {-150, 12, 0, "<no matching type> NOT NULL"},
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(Definition(c.type, c.size, c.digits), c.written) << c.type;
    }
}

TEST_F(TypeResolveTest, ChainsOfATargetWithFewTypes) {
    UseTypes({{"SMALL", 5, ""}, {"TEXT", 12, "length"}, {"STAMP", 11, ""}, {"BYTES", -3, "length"}});
    const ResolveCase cases[] = {
        {-6, 3, 0, "SMALL NOT NULL"},            // TINYINT tries SMALLINT
        {-7, 1, 0, "SMALL NOT NULL"},            // BIT likewise
        {4, 10, 0, "TEXT(11) NOT NULL"},         // INTEGER as DOUBLE, as VARCHAR
        {2, 7, 2, "TEXT(9) NOT NULL"},           // NUMERIC(7,2): sign and point
        {3, 7, 0, "TEXT(8) NOT NULL"},
        {8, 15, 0, "TEXT(24) NOT NULL"},         // a double's digits as text
        {7, 7, 0, "TEXT(24) NOT NULL"},
        {1, 5, 0, "TEXT(5) NOT NULL"},           // CHAR tries VARCHAR
        {9, 10, 0, "STAMP NOT NULL"},            // DATE as TIMESTAMP
        {10, 8, 0, "STAMP NOT NULL"},
        {-2, 16, 0, "BYTES(16) NOT NULL"},       // BINARY tries VARBINARY
        {-4, 2147483647, 0, "<no matching type> NOT NULL"},
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(Definition(c.type, c.size, c.digits), c.written) << c.type;
    }
    UseTypes({{"CH", 1, "length"}});
    EXPECT_EQ(Definition(-3, 20), "CH(40) NOT NULL");  // VARBINARY as CHAR of twice the size
    EXPECT_EQ(Definition(12, 20), "CH(20) NOT NULL");
}

TEST(QuotedName, QuotesInsideAreDoubled) {
    EXPECT_EQ(QuotedName("a\"b", "\""), "\"a\"\"b\"");
    EXPECT_EQ(QuotedName("a`b``", "`"), "`a``b`````");
    EXPECT_EQ(QuotedName("plain", ""), "plain");
    EXPECT_EQ(QuotedName("x]]y", "]]"), "]]x]]]]y]]");
}

}  // namespace
