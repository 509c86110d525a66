// Ending transactions: commit and rollback on a connection and on an
// environment, and the open results they close.
#include <gtest/gtest.h>

#include <string>

#include "brisant/driver/handles/records.h"
#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::DriverTest;
using ks::test::driver::States;

TEST_F(DriverTest, CommitAndRollbackWithAutocommitOn) {
    UseFake();
    ASSERT_EQ(DriverConnect("DBQ=/a"), SQL_SUCCESS);
    for (SQLSMALLINT completion : {SQL_COMMIT, SQL_ROLLBACK}) {
        EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, completion), SQL_SUCCESS) << completion;
        EXPECT_EQ(SQLEndTran(SQL_HANDLE_ENV, env_, completion), SQL_SUCCESS) << completion;
    }
}

// What a statement that changed rows leaves on its connection.
void ChangeRows(SQLHDBC dbc) {
    static_cast<ks::driver::DRVCONNDATA*>(dbc)->changes_since_transaction_end = true;
}

TEST_F(DriverTest, ARollbackAfterChangesIsAnErrorAndACommitIsNot) {
    UseFake();
    ASSERT_EQ(DriverConnect("DBQ=/a"), SQL_SUCCESS);
    ChangeRows(dbc_);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_ERROR);
    auto records = ks::test::driver::Diagnostics(SQL_HANDLE_DBC, dbc_);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HYC00");
    EXPECT_EQ(records[0].text, "[KESTRUM][Brisant]The changes since the last commit cannot be undone");
    // The transaction has ended all the same: nothing is left to undo.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_SUCCESS);
    ChangeRows(dbc_);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_SUCCESS);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_SUCCESS);
}

TEST_F(DriverTest, OnAnEnvironmentEveryConnectionEndsItsTransaction) {
    SQLHANDLE second = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env_, &second), SQL_SUCCESS);
    ChangeRows(second);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_ENV, env_, SQL_ROLLBACK), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_ENV, env_), "HYC00");
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, second, SQL_ROLLBACK), SQL_SUCCESS);
    ChangeRows(dbc_);
    ChangeRows(second);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_ENV, env_, SQL_ROLLBACK), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_ENV, env_), "HYC00 HYC00");
}

TEST_F(DriverTest, CompletionTypesOtherThanCommitAndRollbackAreRefused) {
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, 7), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HY012");
}

TEST_F(DriverTest, OtherHandleTypesEndNothing) {
    SQLHANDLE stmt = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_SUCCESS);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_STMT, stmt, SQL_COMMIT), SQL_SUCCESS);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_SUCCESS);
}

}  // namespace
