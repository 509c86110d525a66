// The driver under the unixODBC driver manager: registered in a private
// odbcinst.ini, a data source in a private odbc.ini, reached by this program
// through libodbc and by isql.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "brisant/driver/handles/records.h"
#include "lib/odbc/diagnostics.h"
#include "lib/odbc/odbcapi.h"
#include "tests/support/brisantfake/fake.h"

namespace {

namespace fake = ks::brisant::fake;

// Both the private configuration files and the directory of the install test are placed under this
// path, so every caller must build its paths from here. Without TMPDIR it gives "/tmp".
std::string TempDir() {
    const char* temp = std::getenv("TMPDIR");
    return temp != nullptr ? temp : "/tmp";
}

// The driver and the data source "KDD", in place before the driver manager
// reads its files.
struct PrivateRegistration {
    // Runs while the program's static objects are set up, before main and so before any test
    // allocates an environment handle. The setenv calls also reach the programs started later
    // through popen and system, which inherit this environment.
    PrivateRegistration() {
        const std::string dir = TempDir();
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before the variables below point to it.
        std::ofstream(dir + "/odbcinst.ini")
            << "[KESTRUM Data Dictionary]\nDriver = " << KS_FAKE_DRIVER << "\n";
        // Driver repeats the section name written to odbcinst.ini, which is how the data source
        // finds its library. The remaining keys are the defaults that the tests expect to see
        // again: DSN=KDD alone brings /s1, Temp and Nulls into the logon.
        std::ofstream(dir + "/odbc.ini") << "[KDD]\nDriver = KESTRUM Data Dictionary\n"
                                            "DBQ = /s1\nFileType = Temp\nNullable = Nulls\n";
        // ODBCSYSINI names the directory that holds odbcinst.ini, while ODBCINI names the file
        // itself.
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    }
};
const PrivateRegistration registration;

// The scripted data source inside the driver's library, which the driver
// manager loads from the same file.
class FakeInDriver {
  public:
    // The driver manager later opens the same path, and the loader then hands out the library
    // already in memory. The fake started here is therefore the one that the driver meets,
    // provided that this object exists before the test connects.
    explicit FakeInDriver(const fake::Script& script) {
        library_ = dlopen(KS_FAKE_DRIVER, RTLD_NOW);
        if (library_ == nullptr) {
            // A fatal assertion returns from the enclosing function with a value and cannot be
            // used in a constructor, so the failure is recorded and fake_ stays null.
            ADD_FAILURE() << dlerror();
            return;
        }
        // The hook is declared extern "C", so its plain name can be looked up. The cast must match
        // the signature in fakehooks.cpp by hand, as the compiler cannot compare the two.
        auto start =
            reinterpret_cast<fake::Fake* (*)(const fake::Script*)>(dlsym(library_, "KsFakeStart"));
        fake_ = start(&script);
    }
    // The library that allocated the fake also deletes it, and this must come before dlclose gives
    // up the reference to that code. Tests disconnect first, while the fake can still answer the
    // driver.
    ~FakeInDriver() {
        if (library_ != nullptr) {
            reinterpret_cast<void (*)(fake::Fake*)>(dlsym(library_, "KsFakeStop"))(fake_);
            dlclose(library_);
        }
    }
    // A copy would stop the same fake twice and close the library once too often.
    FakeInDriver(const FakeInDriver&) = delete;
    FakeInDriver& operator=(const FakeInDriver&) = delete;

    // Gives one entry for each recorded "Connect" call, cut before ";SystemUser=", so that the
    // comparisons leave out that attribute and whatever follows it. An argument without that text
    // is kept whole, since find then gives npos and substr takes everything. The hook fills a
    // vector owned by this program, which requires both sides to share one standard library.
    std::vector<std::string> ConnectAttributes() const {
        std::vector<fake::Call> calls;
        reinterpret_cast<void (*)(const fake::Fake*, std::vector<fake::Call>*)>(
            dlsym(library_, "KsFakeCalls"))(fake_, &calls);
        std::vector<std::string> attributes;
        for (const fake::Call& call : calls) {
            if (call.operation == "Connect") {
                attributes.push_back(call.argument.substr(0, call.argument.find(";SystemUser=")));
            }
        }
        return attributes;
    }
    std::vector<std::string> Mismatches() const {
        std::vector<std::string> mismatches;
        reinterpret_cast<void (*)(const fake::Fake*, std::vector<std::string>*)>(
            dlsym(library_, "KsFakeMismatches"))(fake_, &mismatches);
        return mismatches;
    }

  private:
    void* library_ = nullptr;
    fake::Fake* fake_ = nullptr;
};

// The steps are default constructed; what the tests vary is their number. Accepting(0) scripts no
// connect at all, for a test whose connection must fail before it reaches the data source.
fake::Script Accepting(std::size_t connects) {
    fake::Script script;
    script.connects.resize(connects);
    return script;
}

// Joins the SQLSTATEs of the handle's records in order with single spaces, so two records give a
// string such as "01004 01S06" and none gives an empty one. A comparison with a single state thus
// also proves that there is no second record.
std::string States(SQLSMALLINT type, SQLHANDLE handle) {
    std::string states;
    ks::odbc::ForEachDiagnostic(type, handle, 1024, [&](const ks::odbc::Diagnostic& d) {
        states += (states.empty() ? "" : " ") + d.state;
        return true;
    });
    return states;
}

// Holds an environment and an unconnected connection handle, both from the driver manager. A
// FakeInDriver local to a test body is destroyed before TearDown runs, so such a test has to
// disconnect by itself.
class DriverManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_SUCCESS);
        // The driver manager wants the ODBC version before it allocates a connection from the
        // environment; without it the next allocation fails with a sequence error.
        ASSERT_EQ(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION,
                                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_SUCCESS);
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_SUCCESS);
    }
    void TearDown() override {
        // The connection belongs to the environment, so it has to be freed first.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    // Connects without any prompt and gives the return code to the caller, because some tests
    // expect a failure. The buffer starts zeroed, so `out` becomes an empty string when nothing
    // was written to it.
    SQLRETURN DriverConnect(const std::string& in, std::string* out = nullptr) {
        SQLCHAR buffer[1024] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, ks::odbc::SqlText(in.c_str()), SQL_NTS,
                                        buffer, sizeof buffer, &length, SQL_DRIVER_NOPROMPT);
        if (out != nullptr) {
            *out = reinterpret_cast<char*>(buffer);
        }
        return rc;
    }

    // A failed call is reported together with the number of the information type, and the zeroed
    // buffer then yields an empty string.
    std::string InfoString(SQLUSMALLINT type) {
        char value[256] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQLGetInfo(dbc_, type, value, sizeof value, &length), SQL_SUCCESS) << type;
        return value;
    }

    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
};

TEST_F(DriverManagerTest, ConnectsByDataSourceAndKeepsEveryFunctionAfterwards) {
    FakeInDriver data_source(Accepting(1));
    // The logon below joins three sources: DBQ of the data source arrives as Qualifier=/s1,
    // FileType and Nullable come from odbc.ini too, and the user and password arguments are
    // appended as UID and PWD.
    ASSERT_EQ(SQLConnect(dbc_, ks::odbc::SqlText("KDD"), SQL_NTS, ks::odbc::SqlText("ann"), SQL_NTS,
                         ks::odbc::SqlText("pw"), SQL_NTS),
              SQL_SUCCESS)
        << States(SQL_HANDLE_DBC, dbc_);
    ASSERT_EQ(data_source.ConnectAttributes(),
              std::vector<std::string>{ks::brisant::fake::CompletedLogon(
                  "Qualifier=/s1;FileType=Temp;Nullable=Nulls;UID=ann;PWD=pw")});
    // The driver manager asked which functions the driver has and would
    // answer IM001 for those it was told are missing.
    EXPECT_EQ(InfoString(SQL_DBMS_NAME), "Brisant");
    EXPECT_EQ(InfoString(SQL_DATA_SOURCE_NAME), "KDD");
    EXPECT_EQ(InfoString(SQL_USER_NAME), "ann");
    // Starts at 0, which is SQL_AUTOCOMMIT_OFF, so the expected ON can only come from a value that
    // the call wrote.
    SQLUINTEGER autocommit = 0;
    EXPECT_EQ(SQLGetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(autocommit, SQL_AUTOCOMMIT_ON);
    EXPECT_EQ(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_SUCCESS)
        << States(SQL_HANDLE_DBC, dbc_);
    // With autocommit off, the commit leaves no transaction in progress, which ODBC requires of a
    // connection that is to be disconnected.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_SUCCESS)
        << States(SQL_HANDLE_DBC, dbc_);
    SQLUSMALLINT supported = 0;
    for (SQLUSMALLINT function : std::initializer_list<SQLUSMALLINT>{
             SQL_API_SQLDISCONNECT, SQL_API_SQLGETINFO, SQL_API_SQLENDTRAN,
             SQL_API_SQLGETCONNECTATTR, SQL_API_SQLDRIVERCONNECT}) {
        ASSERT_EQ(SQLGetFunctions(dbc_, function, &supported), SQL_SUCCESS);
        EXPECT_EQ(supported, SQL_TRUE) << function;
    }
    EXPECT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS) << States(SQL_HANDLE_DBC, dbc_);
    EXPECT_TRUE(data_source.Mismatches().empty());
}

TEST_F(DriverManagerTest, ConnectsWithAConnectionString) {
    // `in` is what the application passes, `logon` the part that the data source receives before
    // CompletedLogon extends it, and `out` the completed string returned to the application. In
    // the first case DBQ=/mine overrides the /s1 of KDD, while Temp and Nulls still come from
    // there. The other two name a driver instead of a data source, so absent keywords become
    // Undefined or Unknown. The braces in PWD={a;b} keep its semicolon from ending the value.
    struct Case {
        const char* in;
        const char* logon;
        const char* out;
    };
    const Case cases[] = {
        {"DSN=KDD;DBQ=/mine", "Qualifier=/mine;FileType=Temp;Nullable=Nulls",
         "DSN=KDD;DBQ=/mine;FileType=Temp;Protected=No;Nullable=Nulls"},
        {"DRIVER={KESTRUM Data Dictionary};DBQ=/x;FileType=Temp;UID=u;PWD={a;b}",
         "Qualifier=/x;FileType=Temp;Nullable=Unknown;UID=u;PWD={a;b}",
         "DBQ=/x;FileType=Temp;Protected=No;Nullable=Unknown;UID=u;PWD={a;b}"},
        {"DRIVER=KESTRUM Data Dictionary;DBQ=/y",
         "Qualifier=/y;FileType=Undefined;Nullable=Unknown",
         "DBQ=/y;FileType=Undefined;Protected=No;Nullable=Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Each case gets its own fake with one connect, so the recorded calls hold just this
        // case's logon. The connection handle is shared, hence the disconnect at the end of each
        // round.
        FakeInDriver data_source(Accepting(1));
        std::string out;
        ASSERT_EQ(DriverConnect(c.in, &out), SQL_SUCCESS) << States(SQL_HANDLE_DBC, dbc_);
        EXPECT_EQ(data_source.ConnectAttributes(),
                  std::vector<std::string>{ks::brisant::fake::CompletedLogon(c.logon)});
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
    }
}

TEST_F(DriverManagerTest, TheDriversDiagnosticsReachTheApplication) {
    // No connect is scripted because the driver has to reject the value "E}1" on its own; the last
    // check confirms that no Connect call was recorded.
    FakeInDriver data_source(Accepting(0));
    EXPECT_EQ(DriverConnect("DSN=KDD;Environment=E}1"), SQL_ERROR);
    // Reads the first record from the driver manager's handle. State and text must be the driver's
    // own, including its prefix.
    std::optional<ks::odbc::Diagnostic> record =
        ks::odbc::ReadDiagnostic(SQL_HANDLE_DBC, dbc_, 1, 1024);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, "HY000");
    EXPECT_EQ(record->text, "[KESTRUM][Brisant]Invalid function argument Environment");
    EXPECT_TRUE(data_source.ConnectAttributes().empty());
}

TEST_F(DriverManagerTest, ARollbackAfterChangesFailsAndACommitDoesNot) {
    FakeInDriver data_source(Accepting(1));
    ASSERT_EQ(DriverConnect("DSN=KDD"), SQL_SUCCESS) << States(SQL_HANDLE_DBC, dbc_);
    ASSERT_EQ(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_SUCCESS);
    // The driver's own connection record, as a statement that changed rows
    // leaves it.
    SQLHDBC driver_connection = nullptr;
    // SQL_DRIVER_HDBC yields the driver's handle behind the driver manager's. Here it is the
    // address of the driver's connection record, reachable because the library is loaded in this
    // process. The cast relies on records.h describing the same layout as the one the library was
    // built with.
    ASSERT_EQ(
        SQLGetInfo(dbc_, SQL_DRIVER_HDBC, &driver_connection, sizeof driver_connection, nullptr),
        SQL_SUCCESS);
    auto* connection = static_cast<ks::driver::DRVCONNDATA*>(driver_connection);
    // Setting the flag directly spares the test a statement that changes rows. While it is set, a
    // rollback is expected to be refused with HYC00.
    connection->changes_since_transaction_end = true;
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HYC00");
    // Set again so that the commit is tested with changes outstanding, whatever the failed
    // rollback did to the flag.
    connection->changes_since_transaction_end = true;
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_SUCCESS);
    // The flag is not touched by the test after the commit, so this rollback succeeds only if the
    // commit cleared it.
    EXPECT_EQ(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK), SQL_SUCCESS);
    EXPECT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
}

// A connected statement over a data source that serves `prepares`.
class DriverManagerStatementTest : public DriverManagerTest {
  protected:
    // The fake has to be in place before the connect, and it is stored first so that TearDown also
    // cleans up after a failed connect. A fatal assertion in here leaves only Start itself, not
    // the test that called it.
    void Start(std::vector<fake::PrepareStep> prepares) {
        fake::Script script = Accepting(1);
        script.prepares = std::move(prepares);
        data_source_ = std::make_unique<FakeInDriver>(script);
        ASSERT_EQ(DriverConnect("DSN=KDD"), SQL_SUCCESS) << States(SQL_HANDLE_DBC, dbc_);
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
    }
    // The order matters: the statement goes before its connection, the disconnect needs the fake
    // alive, and the mismatches are read after the disconnect so that they cover it as well. Only
    // then is the fake stopped, and the base class frees the remaining handles. A test that never
    // called Start skips all this.
    void TearDown() override {
        if (data_source_) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
            EXPECT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
            for (const std::string& mismatch : data_source_->Mismatches()) {
                ADD_FAILURE() << mismatch;
            }
            data_source_.reset();
        }
        DriverManagerTest::TearDown();
    }
    SQLULEN Number(SQLINTEGER attribute) {
        // The pattern fills all eight bytes. If a driver wrote only a 32-bit 1, a little-endian
        // machine would read 0xA5A5A5A500000001 and the comparison would fail.
        SQLULEN value = 0xA5A5A5A5A5A5A5A5u;
        EXPECT_EQ(SQLGetStmtAttr(stmt_, attribute, &value, 0, nullptr), SQL_SUCCESS) << attribute;
        return value;
    }
    std::unique_ptr<FakeInDriver> data_source_;
    SQLHSTMT stmt_ = nullptr;
};

TEST_F(DriverManagerStatementTest, AttributesAndTheImplicitDescriptors) {
    Start({});
    EXPECT_EQ(Number(SQL_ATTR_CONCURRENCY), SQL_CONCUR_READ_ONLY);
    EXPECT_EQ(Number(SQL_ATTR_ROW_ARRAY_SIZE), 1u);
    EXPECT_EQ(Number(SQL_ATTR_PARAMSET_SIZE), 1u);
    // Only the cursor type is set; the scrollable attribute has to follow from it.
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_CURSOR_TYPE,
                             reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0),
              SQL_SUCCESS);
    EXPECT_EQ(Number(SQL_ATTR_CURSOR_SCROLLABLE), SQL_SCROLLABLE);
    SQLULEN value = 0;
    // 9999 is no attribute that the driver knows, so the answer is HY092, invalid attribute
    // identifier.
    EXPECT_EQ(SQLGetStmtAttr(stmt_, 9999, &value, 0, nullptr), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY092");
    // The driver manager's handles of the statement's own descriptors.
    SQLHDESC ard = nullptr;
    SQLHDESC ipd = nullptr;
    ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr), SQL_SUCCESS);
    ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr), SQL_SUCCESS);
    ASSERT_NE(ard, nullptr);
    // A value set through the statement must be visible in the row descriptor's header, read back
    // below as 10.
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(10), 0),
              SQL_SUCCESS);
    SQLULEN array_size = 0;
    ASSERT_EQ(SQLGetDescField(ard, 0, SQL_DESC_ARRAY_SIZE, &array_size, 0, nullptr), SQL_SUCCESS)
        << States(SQL_HANDLE_DESC, ard);
    EXPECT_EQ(array_size, 10u);
    // The opposite direction behaves differently: the descriptor accepts the 4, but the statement
    // attribute is expected to keep the 10 that was set through the statement.
    ASSERT_EQ(SQLSetDescField(ard, 0, SQL_DESC_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(4), 0),
              SQL_SUCCESS);
    EXPECT_EQ(Number(SQL_ATTR_ROW_ARRAY_SIZE), 10u);
    // No column has been bound at this point, and setting a field of record 2 is refused with
    // 07009, invalid descriptor index.
    EXPECT_EQ(SQLSetDescField(ard, 2, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(1), 0),
              SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DESC, ard), "07009");
    // Starts at -1 so that the expected 0, for a statement without parameters, must have been
    // written by the call.
    SQLSMALLINT count = -1;
    ASSERT_EQ(SQLGetDescField(ipd, 0, SQL_DESC_COUNT, &count, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(count, 0);
}

TEST_F(DriverManagerStatementTest, DataAtExecutionAndFurtherResults) {
    fake::PrepareStep step;
    step.sql = "UPDATE T SET A = ?";
    step.params = {BNPARAM_S{DBC_SQL_VARCHAR, 10, 10, 0, 1}};
    // The script holds the parameter as one cell "ABCD", while the test sends it as "AB" and "CD".
    // The driver has to join the pieces before it executes.
    step.executions = {{.params = std::vector<fake::Cell>{fake::Cell::Char("ABCD")}}};
    Start({step});
    ASSERT_EQ(SQLPrepare(stmt_, ks::odbc::SqlText(step.sql.c_str()), SQL_NTS), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    SQLSMALLINT params = 0;
    ASSERT_EQ(SQLNumParams(stmt_, &params), SQL_SUCCESS);
    EXPECT_EQ(params, 1);
    // The macro gives -100 - 0 = -100, which marks the value as supplied at execution with no
    // length announced. The binding keeps the address of this variable, so it must still exist
    // when SQLExecute reads it.
    SQLLEN at_exec = SQL_LEN_DATA_AT_EXEC(0);
    // Only the address counts: SQLParamData hands it back to tell the application which parameter
    // is waiting. The text "token" is never sent as data.
    char token[] = "token";
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, token, 0,
                               &at_exec),
              SQL_SUCCESS);
    // The execution pauses here. The first SQLParamData names the waiting parameter, the
    // SQLPutData calls deliver it, and the second SQLParamData finds no further parameter and
    // completes the execution.
    ASSERT_EQ(SQLExecute(stmt_), SQL_NEED_DATA) << States(SQL_HANDLE_STMT, stmt_);
    SQLPOINTER waiting = nullptr;
    ASSERT_EQ(SQLParamData(stmt_, &waiting), SQL_NEED_DATA);
    EXPECT_EQ(waiting, token);
    ASSERT_EQ(SQLPutData(stmt_, ks::odbc::SqlText("AB"), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLPutData(stmt_, ks::odbc::SqlText("CD"), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(SQLParamData(stmt_, &waiting), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    // The script has a single execution without further results, so nothing follows it.
    EXPECT_EQ(SQLMoreResults(stmt_), SQL_NO_DATA);
}

// Rows through the driver manager: a scrolled rowset bound by column with
// 8-byte lengths, a long value read in pieces as pyodbc reads it, and the
// counts and attributes at their full widths.
TEST_F(DriverManagerStatementTest, FetchesScrollsAndReadsInPieces) {
    const std::string long_text(10000, 'x');
    fake::ResultSet result;
    result.columns = {{.name = "N", .sqltype = DBC_SQL_INTEGER, .precision = 10},
                      {.name = "T", .sqltype = DBC_SQL_LONGVARCHAR, .length = 10000}};
    // Row n carries n * 2000 - 3 characters: 1997 in row 1 and 9997 in row 5. The lengths differ
    // so that a read from the wrong row shows.
    for (int n = 1; n <= 5; ++n) {
        result.rows.push_back({.cells = {fake::Cell::Integer(n),
                                         fake::Cell::Char(long_text.substr(0, n * 2000 - 3))}});
    }
    fake::PrepareStep step;
    step.sql = "SELECT N, T FROM X";
    step.executions = {{.results = {result}}};
    Start({step});
    // The cursor type must be chosen before the statement is executed; a forward-only cursor would
    // refuse the LAST, PRIOR and ABSOLUTE fetches below.
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_CURSOR_TYPE,
                             reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecDirect(stmt_, ks::odbc::SqlText(step.sql.c_str()), SQL_NTS), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    SQLLEN rows = -1;
    ASSERT_EQ(SQLRowCount(stmt_, &rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 5);
    SQLSMALLINT columns = 0;
    ASSERT_EQ(SQLNumResultCols(stmt_, &columns), SQL_SUCCESS);
    EXPECT_EQ(columns, 2);
    SQLLEN display = -1;
    // The display size of an integer is 11: ten digits and a sign.
    ASSERT_EQ(SQLColAttribute(stmt_, 1, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display),
              SQL_SUCCESS);
    EXPECT_EQ(display, 11);
    SQLULEN size = 0xA5A5A5A5A5A5A5A5u;
    ASSERT_EQ(SQLDescribeCol(stmt_, 2, nullptr, 0, nullptr, nullptr, &size, nullptr, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(size, 10000u);

    SQLINTEGER numbers[3] = {};
    // -7 is neither a length of this column nor SQL_NULL_DATA, so an entry that the fetch left
    // alone would stand out.
    SQLLEN lengths[3] = {-7, -7, -7};
    SQLUSMALLINT statuses[3] = {};
    SQLULEN fetched = 0xA5A5A5A5A5A5A5A5u;
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(3), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, statuses, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(stmt_, 1, SQL_C_SLONG, numbers, 0, lengths), SQL_SUCCESS);
    // With five rows and a rowset of three, LAST starts at row 3 and delivers 3, 4 and 5.
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_LAST, 0), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(numbers[0], 3);
    EXPECT_EQ(numbers[2], 5);
    // The middle entry is checked because it lies wrong if the driver steps through the lengths by
    // 4 bytes instead of 8.
    EXPECT_EQ(lengths[1], 4);
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_ABSOLUTE, 2), SQL_SUCCESS);
    // The rowset starts at row 2, so the prior one would start at 2 - 3 = -1. The cursor then
    // delivers the first rowset, from row 1, with the warning 01S06.
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_PRIOR, 0), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "01S06");
    EXPECT_EQ(numbers[0], 1);
    // Row 0 lies before the first row, so no rowset is delivered. The next fetch counts from the
    // end and does not depend on this position.
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_ABSOLUTE, 0), SQL_NO_DATA);
    // -1 is the last row. The rowset holds row 5 alone, and the two places behind it are marked as
    // having no row.
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_ABSOLUTE, -1), SQL_SUCCESS);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(numbers[0], 5);
    EXPECT_EQ(statuses[1], SQL_ROW_NOROW);

    // The current row is the last of the rowset: 9997 characters in wide
    // pieces of 4096 bytes.
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_ABSOLUTE, -3), SQL_SUCCESS);
    std::u16string read;
    // 4096 bytes hold 2048 units, one of them the terminator, so a full piece carries 2047
    // characters. The 9997 characters take four full pieces (8188) and a fifth of 1809; the call
    // after that gives SQL_NO_DATA.
    std::array<char16_t, 2048> piece{};
    SQLLEN length = 0;
    SQLRETURN rc;
    while ((rc = SQLGetData(stmt_, 2, SQL_C_WCHAR, piece.data(), sizeof piece, &length)) !=
           SQL_NO_DATA) {
        // Each piece but the last is truncated and reported as SQL_SUCCESS_WITH_INFO, so both
        // success codes have to pass.
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << States(SQL_HANDLE_STMT, stmt_);
        read += piece.data();
        // Ends the loop if the driver keeps repeating data instead of moving on to SQL_NO_DATA.
        ASSERT_LE(read.size(), 9997u);
    }
    EXPECT_EQ(read, std::u16string(9997, u'x'));
    ASSERT_EQ(SQLCloseCursor(stmt_), SQL_SUCCESS);
}

// isql cannot load a library built with the address sanitizer (its runtime
// must come first); the program's own tests cover the driver there.
#if defined(__SANITIZE_ADDRESS__)
#define KS_SKIP_ISQL_UNDER_SANITIZER() GTEST_SKIP() << "isql cannot load a sanitized driver"
#else
// Expands to a statement without effect, so that the semicolon after its use stays valid. It has
// to be a macro because GTEST_SKIP returns from the function it stands in, which must be the test
// itself.
#define KS_SKIP_ISQL_UNDER_SANITIZER() static_cast<void>(0)
#endif

// Runs a driver manager's program with `input` and the data source
// accepting connects, and gives its output.
std::string RunWithInput(const std::string& input, const std::string& command_line) {
    // The input becomes the format of the shell's printf inside single quotes, so "\\n" in C++
    // turns into a line end there, and the input must contain neither a quote nor a percent sign.
    // The variable is set for this one command only, and further assignments may lead
    // command_line. Errors are merged into the output so that a failed check can show them.
    const std::string command =
        "printf '" + input + "' | KS_FAKE_ACCEPT_CONNECTS=1 " + command_line + " 2>&1";
    std::string output;
    // If the pipe cannot be opened the output stays empty, and a caller looking for text in it
    // fails there. Lines longer than the buffer arrive in parts and are joined again.
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
            output += buffer.data();
        }
        pclose(pipe);
    }
    return output;
}

std::string RunWithQuit(const std::string& command_line) {
    return RunWithInput("quit\\n", command_line);
}

// `environment` is put directly before the program's name, so it must be empty or end with a
// space.
std::string RunIsql(const std::string& arguments, const std::string& environment = "") {
    return RunWithQuit(environment + "isql " + arguments);
}

TEST(DriverManagerIsql, ConnectsByDataSourceAndByConnectionString) {
    KS_SKIP_ISQL_UNDER_SANITIZER();
    for (const std::string arguments : {"-v KDD ann pw", "-v -3 KDD", "-v -k DSN=KDD;UID=ann"}) {
        std::string output = RunIsql(arguments);
        EXPECT_NE(output.find("Connected!"), std::string::npos) << arguments << ":\n" << output;
    }
}

TEST(DriverManagerIsql, SelectsRowsWithTheirLabels) {
    KS_SKIP_ISQL_UNDER_SANITIZER();
    for (const std::string arguments : {"-v -b KDD", "-v -b -3 KDD"}) {
        // KS_FAKE_QUERY has to equal the statement typed into isql, since the fake is scripted for
        // exactly that text; it is quoted because of its spaces.
        const std::string output =
            RunWithInput("SELECT N, NAME FROM T\\nquit\\n",
                         "KS_FAKE_QUERY='SELECT N, NAME FROM T' isql " + arguments);
        SCOPED_TRACE(arguments + ":\n" + output);
        // The fake names the second column NAME but labels it LABEL, so finding this text shows
        // that the heading uses the label.
        EXPECT_NE(output.find("LABEL"), std::string::npos);
        EXPECT_NE(output.find("one"), std::string::npos);
        // The smallest 32-bit integer, from the second row, whose name is null.
        EXPECT_NE(output.find("-2147483648"), std::string::npos);
        EXPECT_NE(output.find("SQLRowCount returns 2"), std::string::npos);
        EXPECT_NE(output.find("2 rows fetched"), std::string::npos);
        EXPECT_EQ(output.find("[ISQL]ERROR"), std::string::npos);
    }
}

TEST(DriverManagerIodbc, IodbctestConnects) {
    KS_SKIP_ISQL_UNDER_SANITIZER();
    // The program is optional, so the test is skipped where the shell cannot find it.
    if (std::system("command -v iodbctest >/dev/null") != 0) {
        GTEST_SKIP() << "iodbctest is not installed (Debian's package iodbc)";
    }
    // iODBC reads the same files under its own names.
    const std::string dir = TempDir();
    const std::string output = RunWithQuit("ODBCINI=" + dir + "/odbc.ini ODBCINSTINI=" + dir +
                                           "/odbcinst.ini iodbctest 'DSN=KDD;UID=ann;PWD=pw'");
    EXPECT_NE(output.find("Driver: 3.01.0222 (isamdrv32_fake.so)"), std::string::npos) << output;
}

TEST(DriverManagerInstall, TheInstalledTemplateRegistersTheDriver) {
    KS_SKIP_ISQL_UNDER_SANITIZER();
    // A driver manager configuration of its own, registered as users do.
    const std::string dir = TempDir() + "/installed";
    // The redirections empty both files, so a registration left by an earlier run cannot make the
    // test pass.
    ASSERT_EQ(std::system(("mkdir -p " + dir + " && : > " + dir + "/odbcinst.ini && : > " + dir +
                           "/odbc.ini")
                              .c_str()),
              0);
    const std::string environment = "ODBCSYSINI=" + dir + " ODBCINI=" + dir + "/odbc.ini ";
    // Registers the driver from the template in the private directory, to which ODBCSYSINI directs
    // odbcinst. A nonzero exit status fails the test.
    ASSERT_EQ(
        std::system((environment + "odbcinst -i -d -f " KS_DRIVER_TEMPLATE " >/dev/null").c_str()),
        0);
    // Connects by driver name, as odbc.ini is empty here; the library can only be found through
    // the entry that odbcinst has just written.
    std::string output = RunIsql("-v -k 'DRIVER={KESTRUM Data Dictionary};DBQ=/x'", environment);
    // The driver itself answers: connected, or its own reason why not.
    EXPECT_TRUE(output.find("Connected!") != std::string::npos ||
                output.find("[KESTRUM][Brisant]") != std::string::npos)
        << output;
}

}  // namespace
