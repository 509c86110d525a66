// Handles: allocation, freeing, the environment's attributes and the answer
// to null, stale and mistyped handles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

// Every entry with a handle of each type, for the invalid-handle cases.
struct EntryCase {
    // Printed when a check fails. The part in parentheses tells apart entries that call the same
    // function with a different handle type.
    const char* name;
    // Only the handle varies between calls; the lambda fixes the other arguments and passes the
    // entry's return code back unchanged.
    std::function<SQLRETURN(SQLHANDLE)> call;
};

// Where the entries write, whatever the handle.
SQLUINTEGER word_out = 0;
// SQLGetFunctions writes an SQLUSMALLINT when asked about a single function, so word_out, an
// SQLUINTEGER, has the wrong type for it.
SQLUSMALLINT flag_out = 0;

// Pass this list null or stale handles only: it contains SQLDisconnect, SQLEndTran and the frees,
// which would act on a live handle and spoil the calls after them.
std::vector<EntryCase> EntriesTakingHandles() {
    return {
        {"SQLGetEnvAttr",
         [](SQLHANDLE h) {
             return SQLGetEnvAttr(h, SQL_ATTR_ODBC_VERSION, &word_out, 0, nullptr);
         }},
        {"SQLSetEnvAttr",
         [](SQLHANDLE h) { return SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, nullptr, 0); }},
        {"SQLAllocHandle(DBC)",
         [](SQLHANDLE h) {
             // A local target, so a handle written here by mistake could not reach a later call.
             SQLHANDLE out = nullptr;
             return SQLAllocHandle(SQL_HANDLE_DBC, h, &out);
         }},
        {"SQLAllocHandle(STMT)",
         [](SQLHANDLE h) {
             SQLHANDLE out = nullptr;
             return SQLAllocHandle(SQL_HANDLE_STMT, h, &out);
         }},
        {"SQLConnect",
         [](SQLHANDLE h) { return SQLConnect(h, Text("x"), SQL_NTS, nullptr, 0, nullptr, 0); }},
        {"SQLDriverConnect",
         [](SQLHANDLE h) {
             return SQLDriverConnect(h, nullptr, Text("DBQ=x"), SQL_NTS, nullptr, 0, nullptr,
                                     SQL_DRIVER_NOPROMPT);
         }},
        {"SQLBrowseConnect",
         [](SQLHANDLE h) { return SQLBrowseConnect(h, Text("x"), SQL_NTS, nullptr, 0, nullptr); }},
        {"SQLDisconnect", [](SQLHANDLE h) { return SQLDisconnect(h); }},
        {"SQLGetConnectAttr",
         [](SQLHANDLE h) {
             return SQLGetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, &word_out, 0, nullptr);
         }},
        {"SQLSetConnectAttr",
         [](SQLHANDLE h) { return SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, nullptr, 0); }},
        {"SQLGetInfo",
         [](SQLHANDLE h) { return SQLGetInfo(h, SQL_DBMS_NAME, nullptr, 0, nullptr); }},
        {"SQLGetFunctions",
         [](SQLHANDLE h) { return SQLGetFunctions(h, SQL_API_SQLCONNECT, &flag_out); }},
        {"SQLEndTran(ENV)", [](SQLHANDLE h) { return SQLEndTran(SQL_HANDLE_ENV, h, SQL_COMMIT); }},
        {"SQLEndTran(DBC)", [](SQLHANDLE h) { return SQLEndTran(SQL_HANDLE_DBC, h, SQL_COMMIT); }},
        {"SQLFreeHandle(ENV)", [](SQLHANDLE h) { return SQLFreeHandle(SQL_HANDLE_ENV, h); }},
        {"SQLFreeHandle(DBC)", [](SQLHANDLE h) { return SQLFreeHandle(SQL_HANDLE_DBC, h); }},
        {"SQLFreeHandle(STMT)", [](SQLHANDLE h) { return SQLFreeHandle(SQL_HANDLE_STMT, h); }},
        {"SQLGetDiagField(DBC)",
         [](SQLHANDLE h) {
             // Record 0 is the diagnostic header, and SQL_DIAG_NUMBER is one of its fields,
             // returned as an SQLINTEGER.
             SQLINTEGER number = 0;
             return SQLGetDiagField(SQL_HANDLE_DBC, h, 0, SQL_DIAG_NUMBER, &number, 0, nullptr);
         }},
        {"SQLGetDiagRec(ENV)",
         [](SQLHANDLE h) {
             return SQLGetDiagRec(SQL_HANDLE_ENV, h, 1, nullptr, nullptr, nullptr, 0, nullptr);
         }},
    };
}

TEST(DriverHandles, NullHandlesAreInvalidEverywhere) {
    for (const EntryCase& entry : EntriesTakingHandles()) {
        // EXPECT rather than ASSERT, so one entry with a wrong answer does not hide the entries
        // after it.
        EXPECT_EQ(entry.call(nullptr), SQL_INVALID_HANDLE) << entry.name;
    }
}

TEST(DriverHandles, FreedHandlesAreInvalidEverywhere) {
    SQLHANDLE env = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &env), SQL_SUCCESS);
    SQLHANDLE dbc = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
    // The environment goes first, while its connection is still allocated, which makes both values
    // stale in one step.
    ASSERT_EQ(SQLFreeHandle(SQL_HANDLE_ENV, env), SQL_SUCCESS);
    // Freeing the environment freed its connection too.
    for (SQLHANDLE stale : {env, dbc}) {
        // No call in this loop may succeed in allocating anything, since a new handle might get a
        // stale one's value and turn it valid again.
        for (const EntryCase& entry : EntriesTakingHandles()) {
            EXPECT_EQ(entry.call(stale), SQL_INVALID_HANDLE) << entry.name;
        }
    }
}

TEST_F(DriverTest, AHandleOfAnotherTypeIsInvalid) {
    SQLUINTEGER word = 0;
    EXPECT_EQ(SQLGetEnvAttr(dbc_, SQL_ATTR_ODBC_VERSION, &word, 0, nullptr), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLGetConnectAttr(env_, SQL_ATTR_AUTOCOMMIT, &word, 0, nullptr), SQL_INVALID_HANDLE);
    // A refused free must also leave the handle alone. The two reads at the end would fail if
    // either of these calls had released dbc_ or damaged env_.
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, dbc_), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_ENV, dbc_), SQL_INVALID_HANDLE);
    // Both still work.
    EXPECT_EQ(SQLGetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, &word, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(SQLGetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, &word, 0, nullptr), SQL_SUCCESS);
}

TEST_F(DriverTest, HandleTypesOutsideTheFourAreRefused) {
    SQLHANDLE out = nullptr;
    // ODBC numbers its handle types 1 to 4, so 5 lies just above them and 0 just below. Allocation
    // has a valid input handle and answers SQL_ERROR, whereas a free finds no handle of such a
    // type and answers SQL_INVALID_HANDLE.
    EXPECT_EQ(SQLAllocHandle(5, env_, &out), SQL_ERROR);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(SQLFreeHandle(5, env_), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLFreeHandle(0, dbc_), SQL_INVALID_HANDLE);
}

TEST_F(DriverTest, ExplicitDescriptorsLiveUntilFreedOrTheirConnectionIs) {
    SQLHANDLE first = nullptr;
    SQLHANDLE second = nullptr;
    // Two descriptors on one connection, one for each way to end: the first is freed by itself,
    // the second is left for the connection to take along.
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DESC, dbc_, &first), SQL_SUCCESS);
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DESC, dbc_, &second), SQL_SUCCESS);
    SQLSMALLINT alloc_type = 0;
    // The allocation type is a header field, so the record number is 0. SQL_DESC_ALLOC_USER marks
    // a descriptor the application allocated, unlike those that come with a statement.
    EXPECT_EQ(SQLGetDescField(first, 0, SQL_DESC_ALLOC_TYPE, &alloc_type, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(alloc_type, SQL_DESC_ALLOC_USER);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_DESC, first), SQL_SUCCESS);
    EXPECT_EQ(SQLGetDescField(first, 0, SQL_DESC_ALLOC_TYPE, &alloc_type, 0, nullptr),
              SQL_INVALID_HANDLE);
    // The second goes with the connection.
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_DBC, dbc_), SQL_SUCCESS);
    EXPECT_EQ(SQLGetDescField(second, 0, SQL_DESC_ALLOC_TYPE, &alloc_type, 0, nullptr),
              SQL_INVALID_HANDLE);
}

TEST(DriverHandles, AnEnvironmentWithoutOutputPointerStillSucceeds) {
    EXPECT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, nullptr, nullptr), SQL_SUCCESS);
}

// Three passes over the same table: read the defaults, set everything, read everything back.
// Setting all four before reading any shows an attribute that overwrites another.
TEST_F(DriverTest, EnvironmentAttributesHaveTheirDefaultsAndKeepWhatIsSet) {
    struct Case {
        SQLINTEGER attribute;
        SQLUINTEGER initial;
        SQLUINTEGER set;
    };
    // In each row the set value differs from the initial one, so a setter that ignores its
    // argument fails in the last pass.
    const Case cases[] = {
        {SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3, SQL_OV_ODBC2},
        {SQL_ATTR_CONNECTION_POOLING, SQL_CP_OFF, SQL_CP_ONE_PER_DRIVER},
        {SQL_ATTR_CP_MATCH, SQL_CP_STRICT_MATCH, SQL_CP_RELAXED_MATCH},
        {SQL_ATTR_OUTPUT_NTS, SQL_TRUE, SQL_FALSE},
    };
    for (const Case& c : cases) {
        // A pattern that equals no expected value, so a getter that reports success without
        // writing, or writes fewer than four bytes, is noticed.
        SQLUINTEGER value = 0xDEADBEEF;
        ASSERT_EQ(SQLGetEnvAttr(env_, c.attribute, &value, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(value, c.initial) << c.attribute;
    }
    for (const Case& c : cases) {
        // ODBC passes integer attributes in the pointer argument itself. The value is widened to
        // pointer size first, so the cast does not change width.
        ASSERT_EQ(
            SQLSetEnvAttr(env_, c.attribute,
                          reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(c.set)), 0),
            SQL_SUCCESS);
    }
    for (const Case& c : cases) {
        SQLUINTEGER value = 0xDEADBEEF;
        ASSERT_EQ(SQLGetEnvAttr(env_, c.attribute, &value, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(value, c.set) << c.attribute;
    }
    // Unknown attributes and a missing value pointer write nothing and succeed.
    SQLUINTEGER untouched = 77;
    EXPECT_EQ(SQLGetEnvAttr(env_, 4711, &untouched, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(untouched, 77u);
    EXPECT_EQ(SQLGetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, nullptr, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(SQLSetEnvAttr(env_, 4711, nullptr, 0), SQL_SUCCESS);
}

TEST_F(DriverTest, FreeingInAnyOrderLeavesNothingBehind) {
    // A statement, a second connection and their parents freed parent first:
    // the environment takes everything with it (the leak checker watches).
    SQLHANDLE stmt = nullptr;
    // Allocated under dbc_ and never freed by itself; freeing dbc_ below has to release it.
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_SUCCESS);
    SQLHANDLE second = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env_, &second), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_DBC, dbc_), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, stmt), SQL_INVALID_HANDLE);
    // Freeing the same connection twice is answered as an invalid handle, not as a second release.
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_DBC, dbc_), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_ENV, env_), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_DBC, second), SQL_INVALID_HANDLE);
    // The handle is already freed, so the fixture's member must not keep the stale value.
    env_ = nullptr;
}

TEST_F(DriverTest, AConnectedConnectionIsDisconnectedWhenFreed) {
    // The fake has to be in place before the connect, because the calls it records are what the
    // test searches afterwards.
    UseFake();
    ASSERT_EQ(DriverConnect("DBQ=/data;FileType=Temp"), SQL_SUCCESS)
        << States(SQL_HANDLE_DBC, dbc_);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_DBC, dbc_), SQL_SUCCESS);
    bool disconnected = false;
    for (const auto& call : fake_->Calls()) {
        // Stays true once a Disconnect is found, so its position among the recorded calls does not
        // matter.
        disconnected = disconnected || call.operation == "Disconnect";
    }
    EXPECT_TRUE(disconnected);
    EXPECT_TRUE(fake_->Mismatches().empty());
}

}  // namespace
