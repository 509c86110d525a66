// Stopping a runaway statement through the built driver over the engine:
// SQLCancel from a second thread and the query time-out end it with HY008
// and HYT00, wherever its work lies (the execution or the first fetch),
// and the statement serves again afterwards; SQLCancel on an idle statement
// does what ODBC says of each version.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "lib/base/platform/files/tempfile.h"
#include "tests/driver/builtdriver.h"
#include "tests/support/bounded_run.h"

namespace {

using ks::test::RunBounded;
using ks::test::driver::BuiltDriver;

// Far more than a stopped statement takes, even under the sanitizers and
// Wine; only a statement that does not stop comes near it.
constexpr auto kHangBound = std::chrono::seconds(120);

// Eight copies of a 12-row table: 12^8 combinations, hours of work.
const char* const kFrom = " FROM T T1, T T2, T T3, T T4, T T5, T T6, T T7, T T8";

SQLCHAR* Sql(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

class StoppingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(driver_.complete()) << ks::test::driver::DriverLibrary().error();
        Connect(SQL_OV_ODBC3);
        for (const char* text : {"CREATE TABLE T (ID INTEGER)", "INSERT INTO T VALUES (1)"}) {
            ASSERT_EQ(Exec(text), SQL_SUCCESS) << text << ": " << States();
        }
        for (int n = 2; n <= 12; ++n) {
            ASSERT_EQ(Exec("INSERT INTO T VALUES (" + std::to_string(n) + ")"), SQL_SUCCESS);
        }
    }
    void TearDown() override { Disconnect(); }

    void Connect(SQLINTEGER version) {
        ASSERT_EQ(driver_.alloc(SQL_HANDLE_ENV, nullptr, &env_), SQL_SUCCESS);
        ASSERT_EQ(driver_.set_env_attr(env_, SQL_ATTR_ODBC_VERSION,
                                       reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(version)),
                                       0),
                  SQL_SUCCESS);
        ASSERT_EQ(driver_.alloc(SQL_HANDLE_DBC, env_, &dbc_), SQL_SUCCESS);
        const std::string text = "DBQ=" + dir_.path() + ";FileType=Temp;Layout=Version5";
        ASSERT_EQ(driver_.connect(dbc_, nullptr, Sql(text), SQL_NTS, nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT),
                  SQL_SUCCESS)
            << driver_.States(SQL_HANDLE_DBC, dbc_);
        ASSERT_EQ(driver_.alloc(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
    }
    void Disconnect() {
        if (stmt_ != nullptr) {
            driver_.free(SQL_HANDLE_STMT, stmt_);
        }
        if (dbc_ != nullptr) {
            driver_.disconnect(dbc_);
            driver_.free(SQL_HANDLE_DBC, dbc_);
        }
        if (env_ != nullptr) {
            driver_.free(SQL_HANDLE_ENV, env_);
        }
        stmt_ = dbc_ = env_ = nullptr;
    }

    SQLRETURN Exec(const std::string& text) {
        driver_.free_stmt(stmt_, SQL_CLOSE);
        return driver_.exec_direct(stmt_, Sql(text), SQL_NTS);
    }
    std::string States() { return driver_.States(SQL_HANDLE_STMT, stmt_); }

    // Executes and fetches to the end; the states of the call that failed,
    // or "" when every row came.
    std::string RunToEnd(const std::string& text) {
        if (Exec(text) != SQL_SUCCESS) {
            return "execute: " + States();
        }
        for (;;) {
            const SQLRETURN rc = driver_.fetch(stmt_);
            if (rc == SQL_NO_DATA) {
                return "";
            }
            if (rc != SQL_SUCCESS) {
                return "fetch: " + States();
            }
        }
    }

    // The one integer a query answers.
    SQLINTEGER Single(const std::string& text) {
        SQLINTEGER value = -1;
        EXPECT_EQ(Exec(text), SQL_SUCCESS) << States();
        EXPECT_EQ(driver_.fetch(stmt_), SQL_SUCCESS) << States();
        EXPECT_EQ(driver_.get_data(stmt_, 1, SQL_C_SLONG, &value, 0, nullptr), SQL_SUCCESS);
        return value;
    }

    BuiltDriver driver_;
    ks::os::ScopedTempDirectory dir_{"stopping"};
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
    SQLHSTMT stmt_ = nullptr;
};

// Where each runaway statement spends its time; the time-out, a second a
// case, is tried once at each stage.
const struct {
    const char* name;
    std::string text;
    const char* stage;
    bool timed;
} kRunaways[] = {
    {"set function over a cartesian product", std::string("SELECT COUNT(*)") + kFrom, "execute",
     true},
    {"sort of a cartesian product", std::string("SELECT T1.ID, T8.ID") + kFrom + " ORDER BY 2, 1",
     "execute", false},
    {"join that rejects every row", std::string("SELECT T1.ID") + kFrom +
                                        " WHERE T1.ID + T2.ID + T3.ID + T4.ID + T5.ID + T6.ID + "
                                        "T7.ID + T8.ID < 0",
     "fetch", true},
};

TEST_F(StoppingTest, ACancelFromAnotherThreadEndsARunawayStatement) {
    for (const auto& runaway : kRunaways) {
        SCOPED_TRACE(runaway.name);
        std::string outcome;
        RunBounded([&] { outcome = RunToEnd(runaway.text); }, kHangBound,
                   [&] { EXPECT_EQ(driver_.cancel(stmt_), SQL_SUCCESS); });
        EXPECT_EQ(outcome, std::string(runaway.stage) + ": HY008");
        // The statement serves again, and no cancel is left over.
        EXPECT_EQ(Single("SELECT COUNT(*) FROM T"), 12);
    }
}

TEST_F(StoppingTest, TheQueryTimeOutEndsARunawayStatement) {
    ASSERT_EQ(driver_.set_stmt_attr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1),
                                    0),
              SQL_SUCCESS);
    for (const auto& runaway : kRunaways) {
        if (!runaway.timed) {
            continue;
        }
        SCOPED_TRACE(runaway.name);
        std::string outcome;
        RunBounded([&] { outcome = RunToEnd(runaway.text); }, kHangBound);
        EXPECT_EQ(outcome, std::string(runaway.stage) + ": HYT00");
        // A statement well inside the time-out still runs.
        EXPECT_EQ(Single("SELECT COUNT(*) FROM T A, T B"), 144);
    }
}

TEST_F(StoppingTest, ACancelOnAnIdleStatementDoesWhatItsOdbcVersionSays) {
    const struct {
        SQLINTEGER version;
        SQLRETURN next_fetch;  // after the cancel
    } cases[] = {
        {SQL_OV_ODBC3, SQL_SUCCESS},  // nothing changes
        {SQL_OV_ODBC2, SQL_ERROR},    // the cursor closes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Disconnect();
        Connect(c.version);
        const std::string table = "IDLE" + std::to_string(c.version);
        for (const std::string& text : {"CREATE TABLE " + table + " (ID INTEGER)",
                                       "INSERT INTO " + table + " VALUES (1)",
                                       "INSERT INTO " + table + " VALUES (2)"}) {
            ASSERT_EQ(Exec(text), SQL_SUCCESS) << text << ": " << States();
        }
        ASSERT_EQ(Exec("SELECT ID FROM " + table), SQL_SUCCESS) << States();
        ASSERT_EQ(driver_.fetch(stmt_), SQL_SUCCESS);
        EXPECT_EQ(driver_.cancel(stmt_), SQL_SUCCESS);
        EXPECT_EQ(driver_.fetch(stmt_), c.next_fetch) << States();
    }
}

}  // namespace
