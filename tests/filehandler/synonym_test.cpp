// Base object names of SQL Server synonyms, split with the SQL lexer.
#include "runtime/filehandler/tables/synonym.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using ks::fh::TableName;

TEST(Synonym, BaseObjectNamesSplitIntoCatalogSchemaAndTable) {
    struct Case {
        std::string text;
        // Parts fill the struct from the right: one is the table, two are schema and table, three
        // add the catalog. A fourth or an empty part gives nullopt. Brackets and quotes come off,
        // and a doubled quote inside becomes one.
        std::optional<TableName> expected;
    } cases[] = {
        {"Orders", TableName{"", "", "Orders"}},
        {"dbo.Orders", TableName{"", "dbo", "Orders"}},
        {"[Sales].[dbo].[Order Lines]", TableName{"Sales", "dbo", "Order Lines"}},
        {"\"my\"\"schema\".t", TableName{"", "my\"schema", "t"}},
        {"a.b.c.d", std::nullopt},
        {"a..b", std::nullopt},
        {"a.", std::nullopt},
        {"", std::nullopt},
        {"a; DROP TABLE b", std::nullopt},
        {"'literal'", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks::fh::SplitObjectName(c.text), c.expected) << c.text;
    }
}

}  // namespace
