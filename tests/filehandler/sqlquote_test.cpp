// Names from outside in SQL text and in script paths.
#include "runtime/filehandler/sqlquote.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/filehandler/dialect.h"
#include "runtime/filehandler/scriptsplit.h"

namespace {

using ks::fh::QualifiedTableName;
using ks::fh::QuoteIdentifier;

TEST(SqlQuote, EmbeddedQuotesAreDoubledAndUnsafeUnquotedNamesRefused) {
    struct Case {
        std::string name;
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
    EXPECT_EQ(QualifiedTableName("s\"", "T", '"'), "\"s\"\"\".\"T\"");
    EXPECT_EQ(QualifiedTableName("public", "", '"'), std::nullopt);
    EXPECT_EQ(QualifiedTableName("bad schema", "T", '\0'), std::nullopt);
}

TEST(SqlQuote, ScriptNamesArePlainFileNames) {
    for (const char* plain : {"CUST", "cust.v2", "a-b_c"}) {
        EXPECT_TRUE(ks::fh::IsPlainFileName(plain)) << plain;
    }
    for (const char* unsafe :
         {"", ".", "..", "../etc/x", "..\\x", "a/b", "a\\b", "C:x", "/abs", "x..y"}) {
        EXPECT_FALSE(ks::fh::IsPlainFileName(unsafe)) << unsafe;
    }
}

TEST(Dialect, KindsFollowTheDbmsName) {
    using namespace ks::fh;
    struct Case {
        const char* name;
        int kind;
    } cases[] = {
        {"Microsoft SQL Server", kDbmsSqlServer},
        {"MICROSOFT ACCESS", kDbmsOther},
        {"ACCESS", kDbmsOther},
        {"Informix", kDbmsInformix},
        {"Oracle", kDbmsOracle},
        {"MySQL", kDbmsMySql},
        {"MariaDB", kDbmsMySql},
        {"PostgreSQL", kDbmsPostgreSql},
        {"SQLite", kDbmsSqlite},
        {"", kDbmsOther},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DbmsKind(c.name), c.kind) << c.name;
    }
    ASSERT_EQ(SessionStatements(kDbmsMySql).size(), 1u);
    EXPECT_EQ(SessionStatements(kDbmsMySql)[0], "SET sql_mode = 'ANSI_QUOTES'");
    EXPECT_EQ(SessionStatements(kDbmsOracle).size(), 2u);
    EXPECT_TRUE(SessionStatements(kDbmsPostgreSql).empty());
}

TEST(ScriptSplit, OnlySemicolonTokensCut) {
    using V = std::vector<std::string>;
    struct Case {
        std::string script;
        V statements;
    } cases[] = {
        {"DELETE FROM A;\nDELETE FROM B;\nDELETE FROM C",
         {"DELETE FROM A", "\nDELETE FROM B", "\nDELETE FROM C"}},
        {"INSERT INTO T VALUES ('a;b');", {"INSERT INTO T VALUES ('a;b')"}},
        {"CREATE TABLE \"x;y\" (A INT);", {"CREATE TABLE \"x;y\" (A INT)"}},
        {"SELECT 1 -- one; two\n;SELECT 2", {"SELECT 1 -- one; two\n", "SELECT 2"}},
        {";; \n ;", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks::fh::SplitScript(c.script), c.statements) << c.script;
    }
}

}  // namespace
