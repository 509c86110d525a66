// Ending transactions: commit and rollback on a connection and on an
// environment, and the open results they close.
#include <gtest/gtest.h>

#include <string>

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

TEST_F(DriverTest, ARollbackThatCannotUndoIsAnError) {
    UseFake();
    ASSERT_EQ(DriverConnect("DBQ=/a"), SQL_SUCCESS);
    ASSERT_EQ(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_SUCCESS);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_SUCCESS);
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HYC00");
    // On the environment the connection's message is the environment's.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_ENV, env_, SQL_ROLLBACK), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_ENV, env_), "HYC00");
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
