// The statement service: sessions, planning by tree type, results and
// fetches by plan type, and the type names.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "lib/base/stream.h"
#include "lib/dbc/dbclist.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/sqlservice.h"
#include "tests/support/queue_records.h"

namespace ks::test {
namespace {

TEST(SqlTypeNames, NativeNamesComeBeforeSqlNames) {
    struct Case {
        int sql;
        int native;
        std::string name;
    };
    const Case cases[] = {
        {12, 0, "VARCHAR"},
        {12, 62, "STRING"},
        {-5, 0, ""},
        {-7, 0, "BIT"},
        {-6, 0, "TINYINT"},
        {-4, 0, "LONGVARBINARY"},
        {-1, 0, "LONGVARCHAR"},
        {11, 0, "TIMESTAMP"},
        {91, 0, ""},
        {101, 0, "INTERVAL"},
        {113, 0, "INTERVAL"},
        {100, 0, ""},
        {114, 0, ""},
        {0, 0, ""},
        {4, 50, "AMOUNT"},
        {4, 65, "BYTE"},
        {4, 49, "INTEGER"},
        {4, 66, "INTEGER"},
        {1, 54, "CURRENCYRATE"},
        {0, 61, "RECID"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SQLGetSqlTypeNameS(c.sql, c.native), c.name) << c.sql << " " << c.native;
    }
}

TEST(SessionContext, OwnHeapAndEmptyUnitList) {
    ScopedQueue queue;
    SQL_SESSION_CONTEXT_S* session = SQLGetSessionContextS(queue);
    ASSERT_NE(session, nullptr);
    EXPECT_NE(session->heap, nullptr);
    ASSERT_NE(session->exec_unit_list, nullptr);
    EXPECT_EQ(ks_lscount(session->exec_unit_list), 0);
    EXPECT_EQ(session->default_catalog, nullptr);
    EXPECT_EQ(session->user, nullptr);
    EXPECT_EQ(SQLFreeSessionContextS(queue, session), DBC_SUCCESS);
    EXPECT_EQ(SQLFreeSessionContextS(queue, nullptr), DBC_SUCCESS);
}

}  // namespace
}  // namespace ks::test
