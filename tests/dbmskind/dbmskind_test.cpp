// DBMS kinds from the names drivers report.
#include "lib/odbc/dbmskind.h"

#include <gtest/gtest.h>

namespace {

using ks::odbc::DbmsKind;

TEST(DbmsKind, KindsFollowTheDbmsName) {
    struct Case {
        const char* name;
        DbmsKind kind;
    } cases[] = {
        {"Microsoft SQL Server", DbmsKind::kSqlServer},
        {"MICROSOFT ACCESS", DbmsKind::kOther},
        {"ACCESS", DbmsKind::kOther},
        {"Informix", DbmsKind::kInformix},
        {"Oracle", DbmsKind::kOracle},
        {"MySQL", DbmsKind::kMySql},
        {"MariaDB", DbmsKind::kMySql},
        {"PostgreSQL", DbmsKind::kPostgreSql},
        {"SQLite", DbmsKind::kSqlite},
        {"", DbmsKind::kOther},
    };
    for (const Case& c : cases) {
        // The loop goes on after a mismatch, so the streamed name tells which row failed; the row
        // with the empty name prints nothing there. Both Access spellings fall to kOther, and
        // MariaDB shares MySQL's kind.
        EXPECT_EQ(ks::odbc::KindOfDbms(c.name), c.kind) << c.name;
    }
}

}  // namespace
