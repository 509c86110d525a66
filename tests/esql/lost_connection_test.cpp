// COMMIT and ROLLBACK on a connection the server has ended: the program
// must hear that its work was not kept, on every database, while failures
// of statements on a live connection leave COMMIT and ROLLBACK alone.
// SQLite has no server: its driver reads the database file in process, so
// there is no session to lose and only the live half applies to it.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/esql/esql_fixture.h"
#include "tests/esql/esql_harness.h"
#include "tests/repostore/odbc_session.h"

namespace {

using ks::test::EsqlProgram;
using ks::test::HostItem;
using ks::test::HostStorage;

using ks::test::repostore::OdbcSession;
using ks::test::repostore::RowsText;

// Ends the session `id` from a connection of its own, as an administrator
// would, and waits until the server has let it go.
void EndSession(OdbcSession& administrator, const std::string& database, const std::string& id) {
    if (database == "postgresql") {
        // Waits for the backend to exit.
        ASSERT_EQ(RowsText(administrator.Run("SELECT pg_terminate_backend(" + id + ", 600000)")),
                  "1");
        return;
    }
    ASSERT_EQ(RowsText(administrator.Run("KILL " + id)), "");
    const std::string remaining =
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id;
    while (RowsText(administrator.Run(remaining)) != "0") {
        std::this_thread::yield();
    }
}

// The session identifier of the program's current connection.
const char* SessionQuery(const std::string& database) {
    return database == "postgresql" ? "SELECT pg_backend_pid() INTO ?"
                                    : "SELECT CONNECTION_ID() INTO ?";
}

class EsqlLiveConnectionTest : public ks::test::EsqlTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(EsqlLiveConnectionTest, FailedStatementsLeaveCommitAndRollbackSucceeding) {
    SetSetting("SQL_ATTR_AUTOCOMMIT", 0);
    std::string connection = ConnectionString(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << GetParam() << " is not available";
    }
    EsqlProgram program;
    program.Exec("CONNECT TO '" + connection + "' AS LIVE");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    for (const char* completion : {"COMMIT", "ROLLBACK"}) {
        program.Exec("INSERT INTO KS_NO_SUCH_TABLE VALUES (1)");
        EXPECT_EQ(program.code(), -1) << program.Outcome();
        program.Exec(completion);
        EXPECT_EQ(program.code(), 0) << completion << ": " << program.Outcome();
    }
    program.Exec("DISCONNECT LIVE");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
}

INSTANTIATE_TEST_SUITE_P(Databases, EsqlLiveConnectionTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

// A server database, autocommit, whether the program committed just
// before the loss, the SQLSTATE its driver gives for the ended session and
// the one it gives to statements after that.
struct LostCase {
    const char* database;
    std::uint32_t autocommit;
    bool committed;
    const char* state;
    const char* later;
};

class EsqlLostConnectionTest : public ks::test::EsqlTest,
                               public ::testing::WithParamInterface<LostCase> {};

TEST_P(EsqlLostConnectionTest, CommitAndRollbackFailWithTheLoss) {
    const LostCase& param = GetParam();
    SetSetting("SQL_ATTR_AUTOCOMMIT", param.autocommit);
    std::string connection = ConnectionString(param.database);
    if (connection.empty()) {
        GTEST_SKIP() << param.database << " is not available";
    }
    OdbcSession administrator(connection);
    ASSERT_TRUE(administrator.connected()) << administrator.error();
    const std::string table = ks::test::UniqueName("lost");
    ASSERT_EQ(RowsText(administrator.Run("CREATE TABLE " + table + " (A INTEGER)")), "");

    EsqlProgram program;
    program.Exec("CONNECT TO '" + connection + "' AS WORK1");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("INSERT INTO " + table + " VALUES (1)");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    HostStorage storage;
    HostItem session = storage.Text(20);
    program.Exec(SessionQuery(param.database), {session});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    std::string id(reinterpret_cast<const char*>(session.address), 20);
    id.erase(id.find_last_not_of(' ') + 1);

    if (param.committed) {
        program.Exec("COMMIT");
        ASSERT_EQ(program.code(), 0) << program.Outcome();
    }

    EndSession(administrator, param.database, id);
    const bool kept = param.autocommit == 1 || param.committed;
    if (kept) {
        // Every statement before the loss is kept. psqlODBC sends nothing
        // for a COMMIT with no statement since the last one and does not
        // know of the loss yet.
        program.Exec("COMMIT");
        EXPECT_EQ(program.code(), param.database == std::string("postgresql") ? 0 : -1)
            << program.Outcome();
        // The loss is seen by a statement; its work is not kept.
        program.Exec("INSERT INTO " + table + " VALUES (2)");
        EXPECT_EQ(program.code(), -1) << program.Outcome();
        if (param.database == std::string("postgresql")) {
            EXPECT_EQ(program.state(), "57P01") << program.Outcome();
        }
    }
    for (const char* completion : {"COMMIT", "ROLLBACK", "COMMIT WORK"}) {
        program.Exec(completion);
        EXPECT_EQ(program.code(), -1) << completion << ": " << program.Outcome();
        EXPECT_EQ(program.state(), param.state) << completion << ": " << program.Outcome();
    }
    // Later statements fail too, with the state the driver gives then.
    HostItem count = storage.Text(20);
    const std::string select = "SELECT COUNT(*) INTO ? FROM " + table;
    program.Exec(select, {count});
    EXPECT_EQ(program.code(), -1) << program.Outcome();
    EXPECT_EQ(program.state(), param.later) << program.Outcome();
    // Autocommit or the COMMIT kept the first row; else the server never
    // got one.
    EXPECT_EQ(RowsText(administrator.Run("SELECT COUNT(*) FROM " + table)), kept ? "1" : "0");
    // The way on: DISCONNECT (which succeeds) and CONNECT again.
    program.Exec("DISCONNECT WORK1");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("CONNECT TO '" + connection + "' AS WORK1");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    program.Exec(select, {count});
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("DISCONNECT WORK1");
    EXPECT_EQ(RowsText(administrator.Run("DROP TABLE " + table)), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, EsqlLostConnectionTest,
                         ::testing::Values(LostCase{"postgresql", 0, false, "57P01", "08S01"},
                                           LostCase{"postgresql", 0, true, "57P01", "08S01"},
                                           LostCase{"postgresql", 1, false, "57P01", "08S01"},
                                           LostCase{"mariadb", 0, false, "08S01", "08003"},
                                           LostCase{"mariadb", 0, true, "08S01", "08003"},
                                           LostCase{"mariadb", 1, false, "08S01", "08003"}),
                         [](const ::testing::TestParamInfo<LostCase>& param_info) {
                             return std::string(param_info.param.database) +
                                    (param_info.param.autocommit == 1 ? "_autocommit"
                                     : param_info.param.committed     ? "_manual_committed"
                                                                      : "_manual");
                         });

}  // namespace
