// DBMS kinds from the names drivers report, and their session statements.
#include "runtime/filehandler/connection/dialect.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
