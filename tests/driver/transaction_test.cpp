// Ending transactions: commit and rollback on a connection and on an
// environment, and the open results they close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisant/driver/handles/records.h"
#include "lib/brisant/client.h"
#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::DriverTest;
using ks::test::driver::States;

TEST_F(DriverTest, CommitAndRollbackWithAutocommitOn) {
    // No row has changed on the connection, so a rollback has nothing to undo and succeeds just as
    // a commit does, on either handle type.
    UseFake();
    ASSERT_EQ(DriverConnect("DBQ=/a"), SQL_SUCCESS);
    for (SQLSMALLINT completion : std::initializer_list<SQLSMALLINT>{SQL_COMMIT, SQL_ROLLBACK}) {
        EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, completion), SQL_SUCCESS) << completion;
        EXPECT_EQ(SQLEndTran(SQL_HANDLE_ENV, env_, completion), SQL_SUCCESS) << completion;
    }
}

// What a statement that changed rows leaves on its connection.
void ChangeRows(SQLHDBC dbc) {
    // The handle is cast straight to the driver's own record, so the flag is set without running a
    // statement. The cast holds only for a connection handle.
    static_cast<ks::driver::DRVCONNDATA*>(dbc)->changes_since_transaction_end = true;
}

TEST_F(DriverTest, ARollbackAfterChangesIsAnErrorAndACommitIsNot) {
    UseFake();
    ASSERT_EQ(DriverConnect("DBQ=/a"), SQL_SUCCESS);
    // Without this flag the rollback below would succeed, as it does once the failed call has
    // cleared it.
    ChangeRows(dbc_);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_ERROR);
    auto records = ks::test::driver::Diagnostics(SQL_HANDLE_DBC, dbc_);
    // Fatal on a wrong count, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HYC00");
    EXPECT_EQ(records[0].text,
              "[KESTRUM][Brisant]The changes since the last commit cannot be undone");
    // The transaction has ended all the same: nothing is left to undo.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_SUCCESS);
    // The flag has to be set again, since the failed rollback cleared it. The commit clears it
    // too, which the rollback after it shows by succeeding.
    ChangeRows(dbc_);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_SUCCESS);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_SUCCESS);
}

TEST_F(DriverTest, NoTransactionsAreOfferedAndAutocommitOffIsStillTaken) {
    // Starts at a value other than the expected one, so a call that returned success without
    // writing an answer would still fail the comparison.
    SQLUSMALLINT capable = SQL_TC_ALL;
    ASSERT_EQ(SQLGetInfo(dbc_, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr), SQL_SUCCESS);
    EXPECT_EQ(capable, SQL_TC_NONE);
    // Applications that turn autocommit off by default keep working.
    EXPECT_EQ(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_SUCCESS);
}

TEST_F(DriverTest, TurningAutocommitOnEndsTheTransactionAtTheDataSource) {
    UseFake();
    ASSERT_EQ(DriverConnect("DBQ=/a"), SQL_SUCCESS);
    // Counts afresh from the fake's call list each time it runs, so the result covers everything
    // since the fake was set up.
    auto ends = [&] {
        int count = 0;
        for (const auto& call : fake_->Calls()) {
            count += call.operation == "EndTransaction" ? 1 : 0;
        }
        return count;
    };
    // Off comes first, so that turning it on is a real change of mode. The count after the loop
    // covers both settings: exactly one end reaches the data source.
    for (SQLULEN mode : {SQL_AUTOCOMMIT_OFF, SQL_AUTOCOMMIT_ON}) {
        ASSERT_EQ(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode),
                                    0),
                  SQL_SUCCESS);
    }
    EXPECT_EQ(ends(), 1);
    EXPECT_TRUE(fake_->Mismatches().empty());
}

TEST_F(DriverTest, TurningAutocommitOnCommits) {
    // The rollback at the end tells whether the flag was cleared: with changes still pending it
    // would return SQL_ERROR, so its success means that turning autocommit on ended the
    // transaction as a commit.
    ChangeRows(dbc_);
    ASSERT_EQ(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
              SQL_SUCCESS);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_SUCCESS);
}

TEST_F(DriverTest, OnAnEnvironmentEveryConnectionEndsItsTransaction) {
    SQLHANDLE second = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env_, &second), SQL_SUCCESS);
    // Only the second connection has changes, so the rollback on the environment leaves one
    // record, and it is read from the environment handle, not from the connection.
    ChangeRows(second);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_ENV, env_, SQL_ROLLBACK), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_ENV, env_), "HYC00");
    // The environment call reported an error yet still ended this connection's transaction, so
    // nothing is left to undo here.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, second, SQL_ROLLBACK), SQL_SUCCESS);
    // With changes on both connections the environment collects two records, which shows that the
    // first failure does not keep the other connection from being ended.
    ChangeRows(dbc_);
    ChangeRows(second);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_ENV, env_, SQL_ROLLBACK), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_ENV, env_), "HYC00 HYC00");
}

// A statement with an open result at the data source, as executing a query
// leaves it.
void OpenResult(SQLHSTMT stmt) {
    // Does by hand what a query through the driver would leave behind. The connection must already
    // be logged on, and the fake's script must expect this same SQL text.
    auto* statement = static_cast<ks::driver::DRVSTMTDATA*>(stmt);
    DBCHANDLE queue = statement->queue.get();
    // The handle is stored in the driver's own record, because that is where ending the
    // transaction finds the result to close.
    statement->client_statement =
        BNPrepareS(queue, statement->connection->logon, "SELECT A FROM T", DBC_NTS, "", DBC_NTS);
    ASSERT_NE(statement->client_statement, nullptr);
    ASSERT_EQ(BNExecuteS(queue, statement->client_statement), DBC_SUCCESS);
}

TEST_F(DriverTest, CommitAndRollbackCloseTheOpenResults) {
    for (SQLSMALLINT completion : std::initializer_list<SQLSMALLINT>{SQL_COMMIT, SQL_ROLLBACK}) {
        ks::brisant::fake::PrepareStep query;
        // Must match the text that OpenResult prepares.
        query.sql = "SELECT A FROM T";
        query.columns.emplace_back();
        query.columns[0].name = "A";
        ks::brisant::fake::ExecuteStep execution;
        execution.results.emplace_back();
        execution.results[0].columns = query.columns;
        query.executions = {execution};
        ks::brisant::fake::Script script;
        // One connect is enough, because each round connects once and gets a script of its own.
        script.connects.resize(1);
        script.prepares = {query};
        // The old fake is destroyed before the new one is built. Assignment alone would construct
        // the new one while the old one still existed.
        fake_.reset();
        fake_ = std::make_unique<ks::brisant::fake::Fake>(script);
        ASSERT_EQ(DriverConnect("DBQ=/a"), SQL_SUCCESS);
        // This statement never gets a result, so it must add no CloseResult to the calls compared
        // below.
        SQLHANDLE idle = nullptr;
        SQLHANDLE open = nullptr;
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &idle), SQL_SUCCESS);
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &open), SQL_SUCCESS);
        OpenResult(open);
        EXPECT_EQ(SQLEndTran(SQL_HANDLE_ENV, env_, completion), SQL_SUCCESS)
            << States(SQL_HANDLE_ENV, env_);
        // The results close first, then the data source writes what the
        // transaction kept.
        std::vector<std::string> ends;
        for (const auto& call : fake_->Calls()) {
            if (call.operation == "CloseResult" || call.operation == "EndTransaction") {
                ends.push_back(call.operation);
            }
        }
        // The whole list is compared, so a second close, a missing end or the reverse order would
        // fail as well.
        EXPECT_EQ(ends, (std::vector<std::string>{"CloseResult", "EndTransaction"}))
            << completion;
        // The statement stays prepared.
        EXPECT_NE(static_cast<ks::driver::DRVSTMTDATA*>(open)->client_statement, nullptr);
        // The next round connects again on the same handle, so this connection has to end first.
        EXPECT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
        EXPECT_TRUE(fake_->Mismatches().empty());
    }
}

TEST_F(DriverTest, CompletionTypesOtherThanCommitAndRollbackAreRefused) {
    // ODBC defines SQL_COMMIT as 0 and SQL_ROLLBACK as 1, so 7 is neither.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, 7), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HY012");
}

TEST_F(DriverTest, OtherHandleTypesEndNothing) {
    SQLHANDLE stmt = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_SUCCESS);
    // A statement handle is answered with success, not with an error, and the connection still
    // takes a commit of its own afterwards.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_STMT, stmt, SQL_COMMIT), SQL_SUCCESS);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_SUCCESS);
}

}  // namespace
