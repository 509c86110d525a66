// Statement handles: attributes at their full widths with their defaults
// and side effects, cursor names, SQLFreeStmt, SQLCancel, and freeing a
// statement that another thread is waiting on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

#include "brisant/driver/handles/records.h"
#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::Diagnostics;
using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

// Checks statement handles by calling the driver's ODBC functions directly, without executing a
// query. SetUp allocates one statement on the base fixture's connection, and Number, Pointer and
// Set read and write its attributes. Where a rule depends on how far a statement has got, the test
// writes that state straight into the driver's own record through Record(). A test that frees
// stmt_ sets it to null afterwards. The last two tests use handles from several threads at once
// and judge by the return codes.
class StatementTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
    }
    // The pattern fills the value beforehand, so an answer written at less than full width leaves
    // part of it behind and the comparison fails.
    SQLULEN Number(SQLINTEGER attribute) {
        SQLULEN value = 0xA5A5A5A5A5A5A5A5u;
        EXPECT_EQ(SQLGetStmtAttr(stmt_, attribute, &value, 0, nullptr), SQL_SUCCESS) << attribute;
        return value;
    }
    // The value starts as its own address, which no caller expects back, so an answer that was not
    // written shows.
    SQLPOINTER Pointer(SQLINTEGER attribute) {
        SQLPOINTER value = &value;
        EXPECT_EQ(SQLGetStmtAttr(stmt_, attribute, &value, 0, nullptr), SQL_SUCCESS) << attribute;
        return value;
    }
    // ODBC passes number attributes in the pointer argument itself, hence the cast; nothing is
    // dereferenced.
    SQLRETURN Set(SQLINTEGER attribute, SQLULEN value) {
        return SQLSetStmtAttr(stmt_, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
    }
    // Relies on a statement handle being the address of the driver's record. It must not be called
    // once the handle is freed.
    ks::driver::DRVSTMTDATA& Record() { return *static_cast<ks::driver::DRVSTMTDATA*>(stmt_); }
    SQLHSTMT stmt_ = nullptr;
};

TEST_F(StatementTest, NumberAttributesHaveTheirDefaultsAtFullWidth) {
    // As the driver's section of ODBCINST.INI would set it.
    static_cast<ks::driver::DRVCONNDATA*>(dbc_)->metadata_id = SQL_TRUE;
    // stmt_ was allocated in SetUp, before the change to the connection, and `second` after it.
    // The two differ at the end because a statement takes its setting when it is allocated and
    // does not look it up later.
    SQLHSTMT second = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &second), SQL_SUCCESS);
    const struct {
        SQLINTEGER attribute;
        SQLULEN expected;
    } cases[] = {
        {SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY},
        {SQL_ATTR_RETRIEVE_DATA, SQL_RD_ON},
        {SQL_ATTR_ROW_ARRAY_SIZE, 1},
        {SQL_ROWSET_SIZE, 1},
        {SQL_ATTR_PARAMSET_SIZE, 1},
        {SQL_ATTR_SIMULATE_CURSOR, SQL_SC_TRY_UNIQUE},
        {SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY},
        {SQL_ATTR_CURSOR_SCROLLABLE, SQL_NONSCROLLABLE},
        {SQL_ATTR_MAX_ROWS, 0},
        {SQL_ATTR_QUERY_TIMEOUT, 0},
        {SQL_ATTR_USE_BOOKMARKS, SQL_UB_OFF},
        {SQL_ATTR_ROW_NUMBER, 0},
        {SQL_ATTR_ENABLE_AUTO_IPD, SQL_TRUE},
        {SQL_ATTR_ASYNC_ENABLE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Number(c.attribute), c.expected) << c.attribute;
    }
    SQLULEN metadata = 0;
    ASSERT_EQ(SQLGetStmtAttr(second, SQL_ATTR_METADATA_ID, &metadata, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(metadata, 1u) << "copied from the connection";
    EXPECT_EQ(Number(SQL_ATTR_METADATA_ID), 0u) << "made before the change";
}

TEST_F(StatementTest, NumbersAndPointersKeepTheirFullWidth) {
    // With a 64-bit SQLULEN this is 0xFFFFFFFFFFFFFFFE; an unsigned cut to 32 bits would come back
    // as 0xFFFFFFFE and fail. Nothing is executed here, so the huge array sizes are only stored.
    const SQLULEN wide = std::numeric_limits<SQLULEN>::max() - 1;
    for (SQLINTEGER attribute : {SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_MAX_LENGTH, SQL_ATTR_KEYSET_SIZE,
                                 SQL_ATTR_ROW_ARRAY_SIZE, SQL_ATTR_PARAMSET_SIZE}) {
        ASSERT_EQ(Set(attribute, wide), SQL_SUCCESS) << attribute;
        EXPECT_EQ(Number(attribute), wide) << attribute;
    }
    SQLULEN rows_fetched = 0;
    SQLUSMALLINT statuses[4] = {};
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &rows_fetched, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, statuses, 0), SQL_SUCCESS);
    EXPECT_EQ(Pointer(SQL_ATTR_ROWS_FETCHED_PTR), &rows_fetched);
    EXPECT_EQ(Pointer(SQL_ATTR_ROW_STATUS_PTR), statuses);
    // And into the descriptors they mirror.
    SQLHDESC ird = Pointer(SQL_ATTR_IMP_ROW_DESC);
    // The attribute for rows fetched and this header field of the row descriptor are two names for
    // one setting, so the address set through the statement must be found here.
    SQLPOINTER field = nullptr;
    ASSERT_EQ(SQLGetDescField(ird, 0, SQL_DESC_ROWS_PROCESSED_PTR, &field, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(field, &rows_fetched);
    SQLHDESC ard = Pointer(SQL_ATTR_APP_ROW_DESC);
    SQLULEN array_size = 0;
    ASSERT_EQ(SQLGetDescField(ard, 0, SQL_DESC_ARRAY_SIZE, &array_size, 0, nullptr), SQL_SUCCESS);
    // Still the row array size that the loop above set last.
    EXPECT_EQ(array_size, wide);
}

// Each step starts from what the one before left. Static makes the cursor scrollable and
// insensitive, and non-scrollable turns it back to forward-only. Keyset-driven is then accepted
// but leaves it non-scrollable, and asking for scrollable gives static.
TEST_F(StatementTest, CursorTypeAndScrollableSetEachOther) {
    ASSERT_EQ(Set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC), SQL_SUCCESS);
    EXPECT_EQ(Number(SQL_ATTR_CURSOR_SCROLLABLE), SQL_SCROLLABLE);
    EXPECT_EQ(Number(SQL_ATTR_CURSOR_SENSITIVITY), SQL_INSENSITIVE);
    ASSERT_EQ(Set(SQL_ATTR_CURSOR_SCROLLABLE, SQL_NONSCROLLABLE), SQL_SUCCESS);
    EXPECT_EQ(Number(SQL_ATTR_CURSOR_TYPE), SQL_CURSOR_FORWARD_ONLY);
    ASSERT_EQ(Set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN), SQL_SUCCESS);
    EXPECT_EQ(Number(SQL_ATTR_CURSOR_SCROLLABLE), SQL_NONSCROLLABLE);
    ASSERT_EQ(Set(SQL_ATTR_CURSOR_SCROLLABLE, SQL_SCROLLABLE), SQL_SUCCESS);
    EXPECT_EQ(Number(SQL_ATTR_CURSOR_TYPE), SQL_CURSOR_STATIC);
}

TEST_F(StatementTest, OnARowTheCursorKeepsItsType) {
    Record().state = ks::driver::StatementState::kPositioned;  // as a fetch leaves it
    // Allowed on a row because it is the type already in effect; only a real change is refused,
    // with 24000.
    EXPECT_EQ(Set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY), SQL_SUCCESS);
    EXPECT_EQ(Set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "24000");
    EXPECT_EQ(Set(SQL_ATTR_CURSOR_SCROLLABLE, SQL_SCROLLABLE), SQL_ERROR);
    // The refused calls must have left both attributes as they were, not one of the pair changed.
    EXPECT_EQ(Number(SQL_ATTR_CURSOR_TYPE), SQL_CURSOR_FORWARD_ONLY);
    EXPECT_EQ(Number(SQL_ATTR_CURSOR_SCROLLABLE), SQL_NONSCROLLABLE);
}

// Once executed, the statement keeps its limit of 5: asking for 10 gives a warning, not an error,
// and the message names the value kept. Finding one record in the second round as well shows that
// the diagnostics of the first were cleared.
TEST_F(StatementTest, AfterAnExecutionMaxRowsIsKept) {
    ASSERT_EQ(Set(SQL_ATTR_MAX_ROWS, 5), SQL_SUCCESS);
    for (auto state : {ks::driver::StatementState::kExecuted, ks::driver::StatementState::kPositioned}) {
        Record().state = state;
        EXPECT_EQ(Set(SQL_ATTR_MAX_ROWS, 10), SQL_SUCCESS_WITH_INFO);
        auto records = Diagnostics(SQL_HANDLE_STMT, stmt_);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].state, "01S02");
        EXPECT_EQ(records[0].text, "[KESTRUM][Brisant]Option value changed to: 5");
        EXPECT_EQ(Number(SQL_ATTR_MAX_ROWS), 5u);
    }
}

TEST_F(StatementTest, UnknownAttributesAreAcceptedButNotAnswered) {
    EXPECT_EQ(Set(9999, 1), SQL_SUCCESS);
    // 77 is there to show that a refused read leaves the caller's buffer alone.
    SQLULEN value = 77;
    EXPECT_EQ(SQLGetStmtAttr(stmt_, 9999, &value, 0, nullptr), SQL_ERROR);
    EXPECT_EQ(value, 77u);
    auto records = Diagnostics(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY092");
    EXPECT_EQ(records[0].text, "[KESTRUM][Brisant]Unsupported attribute  9999");
}

TEST_F(StatementTest, ApplicationDescriptorsAreExplicitOrTheStatementsOwn) {
    SQLHDESC implicit_ard = Pointer(SQL_ATTR_APP_ROW_DESC);
    SQLHSTMT other = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &other), SQL_SUCCESS);
    SQLHDESC others_ard = nullptr;
    ASSERT_EQ(SQLGetStmtAttr(other, SQL_ATTR_APP_ROW_DESC, &others_ard, 0, nullptr), SQL_SUCCESS);
    // Another statement's own descriptor is answered with SQL_SUCCESS but not taken over, as the
    // next line shows.
    EXPECT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_APP_ROW_DESC, others_ard, 0), SQL_SUCCESS);
    EXPECT_EQ(Pointer(SQL_ATTR_APP_ROW_DESC), implicit_ard);
    SQLHDESC explicit_ard = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DESC, dbc_, &explicit_ard), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_APP_ROW_DESC, explicit_ard, 0), SQL_SUCCESS);
    // Both statements now share one descriptor, which the freeing below depends on.
    ASSERT_EQ(SQLSetStmtAttr(other, SQL_ATTR_APP_ROW_DESC, explicit_ard, 0), SQL_SUCCESS);
    EXPECT_EQ(Pointer(SQL_ATTR_APP_ROW_DESC), explicit_ard);
    // A null descriptor handle puts the statement's own one back.
    EXPECT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_APP_ROW_DESC, nullptr, 0), SQL_SUCCESS);
    EXPECT_EQ(Pointer(SQL_ATTR_APP_ROW_DESC), implicit_ard);
    // Freeing the descriptor after one user is gone gives the other its own
    // back, and never reaches the freed statement.
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_APP_ROW_DESC, explicit_ard, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, other), SQL_SUCCESS);
    ASSERT_EQ(SQLFreeHandle(SQL_HANDLE_DESC, explicit_ard), SQL_SUCCESS);
    EXPECT_EQ(Pointer(SQL_ATTR_APP_ROW_DESC), implicit_ard);
    // A statement's own descriptor is not freed.
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_DESC, implicit_ard), SQL_SUCCESS);
    // Starts at -1 so that the 0 read below must come from the descriptor, which shows that it
    // still answers after the call to free it.
    SQLSMALLINT count = -1;
    EXPECT_EQ(SQLGetDescField(implicit_ard, 0, SQL_DESC_COUNT, &count, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(count, 0);
}

TEST_F(StatementTest, CursorNamesAreGeneratedAndCutWithAWarning) {
    SQLCHAR name[32] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQLGetCursorName(stmt_, name, sizeof name, &length), SQL_SUCCESS);
    const std::string first = reinterpret_cast<char*>(name);
    // Eight characters of prefix and eight hexadecimal digits make the 16.
    ASSERT_EQ(first.size(), 16u) << first;
    EXPECT_EQ(first.substr(0, 8), "SQL_CUR_");
    EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF", 8), std::string::npos) << first;
    EXPECT_EQ(length, 16);
    SQLHSTMT other = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &other), SQL_SUCCESS);
    ASSERT_EQ(SQLGetCursorName(other, name, sizeof name, &length), SQL_SUCCESS);
    EXPECT_NE(first, reinterpret_cast<char*>(name));
    // Five bytes hold "SQL_" and the closing zero. The length reported is still the full 16, from
    // which a caller can tell how large a buffer it needs.
    SQLCHAR small[5] = {};
    EXPECT_EQ(SQLGetCursorName(stmt_, small, sizeof small, &length), SQL_SUCCESS_WITH_INFO);
    EXPECT_STREQ(reinterpret_cast<char*>(small), "SQL_");
    EXPECT_EQ(length, 16);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "01004");
}

TEST_F(StatementTest, ACursorNameIsUniqueOnItsConnection) {
    SQLHSTMT other = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &other), SQL_SUCCESS);
    // The two blanks at the end are dropped when the name is stored.
    ASSERT_EQ(SQLSetCursorName(stmt_, Text("ORDERS  "), SQL_NTS), SQL_SUCCESS);
    SQLCHAR name[32] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQLGetCursorName(stmt_, name, sizeof name, &length), SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(name), "ORDERS");
    // Names are compared without regard to case or trailing blanks, so all three clash with the
    // stored one.
    for (const char* taken : {"ORDERS", "orders", "ORDERS   "}) {
        EXPECT_EQ(SQLSetCursorName(other, Text(taken), SQL_NTS), SQL_ERROR) << taken;
        EXPECT_EQ(States(SQL_HANDLE_STMT, other), "3C000");
    }
    // Its own name again, a name of another connection, a freed name.
    EXPECT_EQ(SQLSetCursorName(stmt_, Text("ORDERS"), 6), SQL_SUCCESS);
    SQLHDBC second = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env_, &second), SQL_SUCCESS);
    // The driver allocates this statement although `second` was not connected first.
    SQLHSTMT elsewhere = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, second, &elsewhere), SQL_SUCCESS);
    EXPECT_EQ(SQLSetCursorName(elsewhere, Text("ORDERS"), SQL_NTS), SQL_SUCCESS);
    // Freeing the statement must also release its name, or the last call would still find it
    // taken.
    ASSERT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, stmt_), SQL_SUCCESS);
    stmt_ = nullptr;
    EXPECT_EQ(SQLSetCursorName(other, Text("ORDERS"), SQL_NTS), SQL_SUCCESS);
}

TEST_F(StatementTest, FreeStmtOptions) {
    SQLINTEGER target = 0;
    SQLLEN indicator = 0;
    // Only column 2 is bound, yet the count becomes 2: it is the highest bound number, not how
    // many are bound.
    ASSERT_EQ(SQLBindCol(stmt_, 2, SQL_C_SLONG, &target, 0, &indicator), SQL_SUCCESS);
    SQLHDESC ard = Pointer(SQL_ATTR_APP_ROW_DESC);
    SQLSMALLINT count = 0;
    ASSERT_EQ(SQLGetDescField(ard, 0, SQL_DESC_COUNT, &count, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(count, 2);
    // An option the driver does not know is accepted and changes nothing, so the binding is still
    // there.
    EXPECT_EQ(SQLFreeStmt(stmt_, 7), SQL_SUCCESS);
    ASSERT_EQ(SQLGetDescField(ard, 0, SQL_DESC_COUNT, &count, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(SQLFreeStmt(stmt_, SQL_UNBIND), SQL_SUCCESS);
    ASSERT_EQ(SQLGetDescField(ard, 0, SQL_DESC_COUNT, &count, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &target,
                               0, nullptr),
              SQL_SUCCESS);
    SQLHDESC apd = Pointer(SQL_ATTR_APP_PARAM_DESC);
    EXPECT_EQ(SQLFreeStmt(stmt_, SQL_RESET_PARAMS), SQL_SUCCESS);
    ASSERT_EQ(SQLGetDescField(apd, 0, SQL_DESC_COUNT, &count, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(count, 0);
    // Set by hand so that SQL_CLOSE has something to undo. Nothing was prepared, so the state goes
    // back to allocated.
    Record().state = ks::driver::StatementState::kExecuted;
    EXPECT_EQ(SQLFreeStmt(stmt_, SQL_CLOSE), SQL_SUCCESS);
    EXPECT_EQ(Record().state, ks::driver::StatementState::kAllocated);
    // Dropping frees the statement and its own descriptors, so both handles must be recognised as
    // invalid from here on. The record must not be read any more either.
    EXPECT_EQ(SQLFreeStmt(stmt_, SQL_DROP), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeStmt(stmt_, SQL_CLOSE), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLGetDescField(ard, 0, SQL_DESC_COUNT, &count, 0, nullptr), SQL_INVALID_HANDLE);
    stmt_ = nullptr;
}

TEST_F(StatementTest, CancelOnAnIdleStatementChangesNothing) {
    ASSERT_EQ(Set(SQL_ATTR_MAX_ROWS, 3), SQL_SUCCESS);
    EXPECT_EQ(SQLCancel(stmt_), SQL_SUCCESS);
    EXPECT_EQ(Number(SQL_ATTR_MAX_ROWS), 3u);
    EXPECT_EQ(SQLCancel(nullptr), SQL_INVALID_HANDLE);
}

// One thread frees the statement while others keep calling on it: each call
// either runs before the free or finds the handle invalid, and nothing is
// used after it is gone (the sanitizers watch).
TEST_F(StatementTest, FreeingWhileOtherThreadsWaitIsSafe) {
    // How the threads interleave differs from run to run, so the race is tried 20 times, each on a
    // new statement.
    for (int round = 0; round < 20; ++round) {
        SQLHSTMT statement = nullptr;
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &statement), SQL_SUCCESS);
        std::atomic<int> started{0};
        std::atomic<bool> bad{false};
        auto caller = [&](bool drop) {
            ++started;
            // Each thread spins until all three have started, so that their calls overlap instead
            // of one thread finishing before the next begins.
            while (started < 3) {
            }
            for (int i = 0; i < 200; ++i) {
                // Only the dropping thread frees, on its 51st call, and then goes on with 149 more
                // on the dead handle. The other calls alternate between cancelling at even counts
                // and setting an attribute at odd ones.
                SQLRETURN rc = drop && i == 50 ? SQLFreeStmt(statement, SQL_DROP)
                               : i % 2 == 0    ? SQLCancel(statement)
                                               : SQLSetStmtAttr(statement, SQL_ATTR_MAX_ROWS,
                                                                reinterpret_cast<SQLPOINTER>(4), 0);
                // The two codes stand for a call before the free and one after it. Any other is
                // noted in the flag, which is checked once the threads have ended.
                if (rc != SQL_SUCCESS && rc != SQL_INVALID_HANDLE) {
                    bad = true;
                }
            }
        };
        std::thread a(caller, false);
        std::thread b(caller, false);
        std::thread c(caller, true);
        a.join();
        b.join();
        c.join();
        EXPECT_FALSE(bad);
        EXPECT_EQ(SQLCancel(statement), SQL_INVALID_HANDLE);
    }
    // SQLFreeHandle from one thread while another calls.
    SQLHSTMT statement = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &statement), SQL_SUCCESS);
    // The loop ends only when the handle stops being accepted, so if the free did not invalidate
    // it the join below would hang.
    std::thread waiter([&] {
        while (SQLCancel(statement) == SQL_SUCCESS) {
        }
    });
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, statement), SQL_SUCCESS);
    waiter.join();
}

// Statements of one connection made, named and freed on several threads.
TEST_F(StatementTest, StatementsOfOneConnectionComeAndGoOnSeveralThreads) {
    std::atomic<int> failures{0};
    // Thread and round number make each name different, such as C1_0 and C2_0, so a refused name
    // cannot be a real clash. Failures are counted in an atomic because all three threads add to
    // it.
    auto worker = [&](int id) {
        for (int i = 0; i < 100; ++i) {
            SQLHSTMT statement = nullptr;
            if (SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &statement) != SQL_SUCCESS) {
                ++failures;
                // Without a handle there is nothing to name or free in this round.
                continue;
            }
            const std::string name = "C" + std::to_string(id) + "_" + std::to_string(i);
            if (SQLSetCursorName(statement, Text(name.c_str()), SQL_NTS) != SQL_SUCCESS) {
                ++failures;
            }
            if (SQLFreeHandle(SQL_HANDLE_STMT, statement) != SQL_SUCCESS) {
                ++failures;
            }
        }
    };
    std::thread a(worker, 1);
    std::thread b(worker, 2);
    std::thread c(worker, 3);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
