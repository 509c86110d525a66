// What the DBMS kinds change on the file handler's connections.
#include "runtime/filehandler/connection/dialect.h"

#include <gtest/gtest.h>

namespace {

TEST(Dialect, SessionStatementsFollowTheKind) {
    using namespace ks::fh;
    ASSERT_EQ(SessionStatements(DbmsKind::kMySql).size(), 1u);
    EXPECT_EQ(SessionStatements(DbmsKind::kMySql)[0], "SET sql_mode = 'ANSI_QUOTES,STRICT_ALL_TABLES'");
    EXPECT_EQ(SessionStatements(DbmsKind::kOracle).size(), 2u);
    EXPECT_TRUE(SessionStatements(DbmsKind::kPostgreSql).empty());
    EXPECT_TRUE(SessionStatements(DbmsKind::kSqlite).empty());
    // The larger page cache is the reading connection's alone.
    ASSERT_EQ(ReadSessionStatements(DbmsKind::kSqlite).size(), 1u);
    EXPECT_EQ(ReadSessionStatements(DbmsKind::kSqlite)[0], "PRAGMA cache_size = -16384");
    EXPECT_TRUE(ReadSessionStatements(DbmsKind::kPostgreSql).empty());
    EXPECT_TRUE(ReadSessionStatements(DbmsKind::kMySql).empty());
}

}  // namespace
