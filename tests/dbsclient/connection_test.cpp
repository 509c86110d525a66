// Prompt control, connections per statement and the diagnostics copy, on
// every database of the run.
#include <chrono>
#include <thread>

#include "generator/client/local/dbslocal.h"
#include "tests/dbsclient/client_fixture.h"

namespace {

using ks::test::DatabaseTest;
using ks::test::DrainQueue;
using ks::test::QueueRecord;
using ks::test::ScopedQueue;
using ks::test::StatesAndCodes;

// The connection string without its password: what a dialog would ask for.
std::string WithoutPassword(const std::string& connection) {
    // Everything from the password on is dropped, not just its value: "DSN=a;UID=b;PWD=c;X=1"
    // becomes "DSN=a;UID=b". A string without the keyword comes back unchanged.
    auto at = connection.find(";PWD=");
    return at == std::string::npos ? connection : connection.substr(0, at);
}

TEST_P(DatabaseTest, ThePromptKeywordIsRemovedAndNoWaitsForNoDialog) {
    struct Case {
        const char* keyword;
        bool complete;
        bool connects;
        bool dialogMessage;  // "IM008": a dialog would be needed
    };
    // Linux shows no driver dialogs: a connect that would need one fails
    // with a message instead of waiting. Windows programs run without a
    // dialog in these cases too, since the strings are complete.
    const Case cases[] = {
        {";KSDBPrompt=No", true, true, false},
        {";KSDBPrompt=Yes", true, true, false},
        {";KSDBPrompt=no", true, true, false},
        {"", true, true, false},
#ifndef _WIN32
        {";KSDBPrompt=No", false, false, false},
        {";KSDBPrompt=Yes", false, false, true},
        {"", false, false, true},
#endif
    };
    for (const Case& c : cases) {
        if (!c.complete && IsSqlite()) {
            continue;  // SQLite asks for nothing
        }
        std::string connection = (c.complete ? connection_ : WithoutPassword(connection_));
        connection += c.keyword;
        ScopedQueue queue;
        // Zeroed so that it reads as an empty string when the connect fails and nothing is written
        // to it.
        char completed[1024] = {};
        PDBSCONNECTION_S conn =
            DBSConnectS(queue, "", 0, connection.c_str(), DBC_NTS, completed, sizeof completed);
        EXPECT_EQ(conn != nullptr, c.connects) << connection;
        EXPECT_EQ(std::string(completed).find("KSDBPrompt"), std::string::npos) << completed;
        bool dialogMessage = false;
        // The state is looked for in all records, because a failed connect can leave others beside
        // it.
        for (const QueueRecord& r : DrainQueue(queue)) {
            dialogMessage = dialogMessage || r.state == "IM008";
        }
        EXPECT_EQ(dialogMessage, c.dialogMessage) << connection;
        // In the failing cases conn is null, for which a disconnect does nothing.
        DBSDisconnectS(queue, conn);
    }
}

// The server's identifier of the session a statement runs in, or "".
std::string SessionOf(DBCHANDLE queue, PDBSSTATEMENT_S stmt, const char* sql) {
    // None of the calls below is checked: when one fails the buffer stays zeroed and the caller
    // gets "". The identifier is a number but is fetched as text, so that it can be compared and
    // pasted into SQL directly.
    char id[64] = {};
    DBSBINDING_S column{1, 0, 0, 0, nullptr, sizeof id, 0, id};
    DBSBINDINGS_S columns{1, 1, &column};
    DBSExecDirectS(queue, stmt, sql, DBC_NTS);
    DBSBindColumnsS(queue, stmt, &columns);
    DBSFetchS(queue, stmt);
    // The cursor has to be closed before the statement can execute again, as the test below does
    // with the same two statements.
    DBSCloseCursorS(queue, stmt);
    DBSBindColumnsS(queue, stmt, nullptr);  // the array goes with this frame
    return id;
}

TEST_P(DatabaseTest, ADriverLimitingActiveStatementsGetsAConnectionPerStatement) {
    // In ODBC a limit of 0 means that the driver states none, so 1 has to give a connection per
    // statement and 0 a shared one.
    for (int limit : {1, 0}) {
        ks::client::testing::ForceMaxConcurrentActivities(limit);
        ScopedQueue queue;
        PDBSCONNECTION_S conn = DBSConnectS(queue, "", 0, connection_.c_str(), DBC_NTS, nullptr, 0);
        // Taken back right after the connect and ahead of the ASSERT_NE, which leaves the test on
        // failure and would otherwise carry the forced limit into later tests.
        ks::client::testing::ForceMaxConcurrentActivities(-1);
        ASSERT_NE(conn, nullptr) << StatesAndCodes(queue);
        PDBSSTATEMENT_S first = DBSAllocStatementS(queue, conn);
        PDBSSTATEMENT_S second = DBSAllocStatementS(queue, conn);
        ASSERT_NE(first, nullptr) << StatesAndCodes(queue);
        ASSERT_NE(second, nullptr) << StatesAndCodes(queue);
        bool own = limit != 0;
        // With limit 1 the connection has no ODBC handle of its own and each statement has a
        // connected one; with limit 0 it is the other way round.
        EXPECT_EQ(conn->local->dbc == SQL_NULL_HDBC, own);
        EXPECT_EQ(first->local->dbc != SQL_NULL_HDBC && first->local->connected == 1, own);
        if (own) {
            EXPECT_NE(first->local->dbc, second->local->dbc);
        }
        const char* sessionSql = IsPostgres()  ? "SELECT pg_backend_pid()"
                                 : IsMariaDB() ? "SELECT CONNECTION_ID()"
                                               : nullptr;
        if (sessionSql != nullptr) {
            std::string one = SessionOf(queue, first, sessionSql);
            std::string two = SessionOf(queue, second, sessionSql);
            EXPECT_FALSE(one.empty());
            // Asking the server confirms what the handles suggest: two different identifiers for
            // separate connections, the same one twice for a shared connection.
            EXPECT_EQ(one != two, own) << one << " " << two;
        }
        // Both statements hold open cursors at the same time.
        EXPECT_EQ(DBSExecDirectS(queue, first, "SELECT 1", DBC_NTS), DBC_SUCCESS);
        EXPECT_EQ(DBSExecDirectS(queue, second, "SELECT 2", DBC_NTS), DBC_SUCCESS);
        EXPECT_EQ(DBSFetchS(queue, first), DBC_SUCCESS);
        EXPECT_EQ(DBSFetchS(queue, second), DBC_SUCCESS);
        EXPECT_EQ(DBSFreeStatementS(queue, first), DBC_SUCCESS);
        EXPECT_EQ(DBSFreeStatementS(queue, second), DBC_SUCCESS);
        EXPECT_EQ(DBSDisconnectS(queue, conn), DBC_SUCCESS);
        // Nothing since the connect may have left a record, the frees and the disconnect included.
        EXPECT_EQ(StatesAndCodes(queue), "");
    }
}

// A disconnect while the queue holds an error reports nothing more, and the
// database session still ends.
TEST_P(DatabaseTest, ADisconnectWithAnErrorInTheQueueStillEndsTheSession) {
    const char* sessionSql = IsPostgres()  ? "SELECT pg_backend_pid()"
                             : IsMariaDB() ? "SELECT CONNECTION_ID()"
                                           : nullptr;
    if (sessionSql == nullptr) {
        GTEST_SKIP() << "SQLite has no sessions";
    }
    ScopedQueue queue;
    PDBSCONNECTION_S conn = DBSConnectS(queue, "", 0, connection_.c_str(), DBC_NTS, nullptr, 0);
    ASSERT_NE(conn, nullptr);
    PDBSSTATEMENT_S stmt = DBSAllocStatementS(queue, conn);
    // The identifier has to be read while the session lives; it is the only means of finding the
    // session after the disconnect.
    std::string session = SessionOf(queue, stmt, sessionSql);
    ASSERT_FALSE(session.empty());
    DBSFreeStatementS(queue, stmt);
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "earlier failure");
    // The disconnect answers with the error that was already in the queue, and the single record
    // counted next is that earlier one.
    EXPECT_EQ(DBSDisconnectS(queue, conn), DBC_ERROR);
    EXPECT_EQ(DrainQueue(queue).size(), 1u);

    // For PostgreSQL and session 4711 this gives "SELECT COUNT(*) FROM pg_stat_activity WHERE pid
    // = 4711", which answers 1 while the session lives and 0 afterwards.
    std::string count = "SELECT COUNT(*) FROM " +
                        std::string(IsPostgres() ? "pg_stat_activity WHERE pid = "
                                                 : "information_schema.PROCESSLIST WHERE ID = ") +
                        session;
    std::string alive;
    // The server ends a session shortly after its client has gone.
    for (int attempt = 0; attempt < 100 && alive != "0"; ++attempt) {
        if (attempt > 0) {
            // At most 99 pauses of 20 ms, so a session that never ends fails the test after about
            // two seconds plus the queries' own time.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The fixture's connection asks, because the one under test is gone. Each attempt takes a
        // new statement, which TearDown frees. A failed query gives "", which counts as not yet
        // ended.
        alive = SessionOf(queue_, Statement(), count.c_str());
    }
    EXPECT_EQ(alive, "0");
}

// The diagnostic records of a statement executed directly.
std::vector<QueueRecord> DirectRecords(const std::string& connection, const std::string& sql,
                                       SQLRETURN* result) {
    ks::test::DirectOdbc odbc(connection);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc(), &stmt);
    *result =
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    std::vector<QueueRecord> records;
    // ODBC numbers diagnostic records from 1 and answers SQL_NO_DATA past the last one, which ends
    // the loop.
    for (SQLSMALLINT i = 1;; ++i) {
        // A state is five characters and a NUL.
        SQLCHAR state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, stmt, i, state, &native, text,
                                         sizeof text, &length))) {
            break;
        }
        records.push_back({0, static_cast<DBCRETURN>(*result), reinterpret_cast<char*>(state),
                           native, reinterpret_cast<char*>(text), 0});
    }
    // The statement has to go before odbc is destroyed at the end of the function, since that
    // disconnects and frees the handles it depends on.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return records;
}

TEST_P(DatabaseTest, DriverDiagnosticsReachTheQueueWithCodeStateAndText) {
    // The name is generated but no table is created, so the select fails. Both ways run the same
    // SQL text, because the driver may quote the name in its message.
    std::string sql = "SELECT * FROM " + ks::test::UniqueTableName();
    SQLRETURN directResult = 0;
    std::vector<QueueRecord> expected = DirectRecords(connection_, sql, &directResult);
    ASSERT_EQ(directResult, SQL_ERROR);
    ASSERT_FALSE(expected.empty());

    PDBSSTATEMENT_S stmt = Statement();
    EXPECT_EQ(DBSExecDirectS(queue_, stmt, sql.c_str(), DBC_NTS), DBC_ERROR);
    std::vector<QueueRecord> got = DrainQueue(queue_);
    // Asserted, not expected, because the loop indexes both lists with one counter.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, DBC_ERROR);
        EXPECT_EQ(got[i].state, expected[i].state);
        EXPECT_EQ(got[i].native, expected[i].native);
        EXPECT_EQ(got[i].text, expected[i].text);
    }
    DBCFreeMsgsS(queue_);
}

TEST_P(DatabaseTest, AWarningIsCopiedWithCodeOne) {
    PDBSSTATEMENT_S stmt = Statement();
    ASSERT_EQ(DBSExecDirectS(queue_, stmt, "SELECT 'abcdefgh'", DBC_NTS), DBC_SUCCESS);
    // Room for three characters and a NUL, while the value has eight, so the fetch has to cut it.
    char data[4] = {};
    DBSBINDING_S column{1, 0, 0, 0, nullptr, sizeof data, 0, data};
    DBSBINDINGS_S columns{1, 1, &column};
    ASSERT_EQ(DBSBindColumnsS(queue_, stmt, &columns), DBC_SUCCESS);
    EXPECT_EQ(DBSFetchS(queue_, stmt), DBC_SUCCESS_WITH_INFO);
    EXPECT_EQ(std::string(data, 3), "abc");  // MariaDB's driver leaves out the NUL
    // The indicator gives the full length of the value and not the three characters delivered,
    // which is how a caller learns how much was cut.
    EXPECT_EQ(column.indicator, 8);
    std::vector<QueueRecord> records = DrainQueue(queue_);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].state, "01004");
    EXPECT_EQ(records[0].code, DBC_SUCCESS_WITH_INFO);
    EXPECT_EQ(DBSFetchS(queue_, stmt), DBC_NO_DATA);
    // Clears the no-data code and then the warning's record, so that TearDown starts with a clean
    // queue.
    DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    DBCFreeMsgsS(queue_);
}

}  // namespace
