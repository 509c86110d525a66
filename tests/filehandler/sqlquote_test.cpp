// Names from outside in SQL text and in script paths.
#include "runtime/filehandler/sql/sqlquote.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using ks::fh::QualifiedTableName;
using ks::fh::QuoteIdentifier;

// Quoting has to keep the whole text one identifier. The quote character inside a name is doubled,
// so a"b becomes "a""b". An empty name or one with a NUL byte gives nullopt.
TEST(SqlQuote, EmbeddedQuotesAreDoubledAndUnsafeUnquotedNamesRefused) {
    struct Case {
        std::string name;
        // With '\0' the name goes into the SQL unquoted, so a blank or semicolon refuses it
        // instead of being escaped.
        char quote;
        std::optional<std::string> expected;
    } cases[] = {
        {"CUST", '"', "\"CUST\""},
        {"a\"b", '"', "\"a\"\"b\""},
        {"x\" WHERE 1=1 --", '"', "\"x\"\" WHERE 1=1 --\""},
        {"semi;colon/*c*/", '"', "\"semi;colon/*c*/\""},
        {"back`tick", '`', "`back``tick`"},
        {"", '"', std::nullopt},
        {std::string("nul\0x", 5), '"', std::nullopt},
        {"plain_NAME$1#", '\0', "plain_NAME$1#"},
        {"two words", '\0', std::nullopt},
        {"x;DROP", '\0', std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteIdentifier(c.name, c.quote), c.expected) << c.name;
    }
}

TEST(SqlQuote, TableNamesAreSchemaAndTable) {
    EXPECT_EQ(QualifiedTableName("", "T", '"'), "\"T\"");
    // The schema s" is quoted to "s""" before the dot joins it to "T". An empty schema leaves out
    // the dot as well.
    EXPECT_EQ(QualifiedTableName("s\"", "T", '"'), "\"s\"\"\".\"T\"");
    EXPECT_EQ(QualifiedTableName("public", "", '"'), std::nullopt);
    EXPECT_EQ(QualifiedTableName("bad schema", "T", '\0'), std::nullopt);
}

TEST(SqlQuote, ScriptNamesArePlainFileNames) {
    for (const char* plain : {"CUST", "cust.v2", "a-b_c"}) {
        EXPECT_TRUE(ks::fh::IsPlainFileName(plain)) << plain;
    }
    // Two dots in a row are refused even inside a name, while the single dot of cust.v2 passes.
    for (const char* unsafe :
         {"", ".", "..", "../etc/x", "..\\x", "a/b", "a\\b", "C:x", "/abs", "x..y"}) {
        EXPECT_FALSE(ks::fh::IsPlainFileName(unsafe)) << unsafe;
    }
}

}  // namespace
