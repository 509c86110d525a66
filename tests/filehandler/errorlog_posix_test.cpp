// ODBC diagnostics from the driver manager (unixODBC) into the log.
#include <gtest/gtest.h>

#include "lib/base/platform/process/environment.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "tests/filehandler/fh_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

class OdbcDiagnosticsTest : public ks::test::FileHandlerTest {};

TEST_F(OdbcDiagnosticsTest, EveryRecordOfTheHandleIsLogged) {
    // unixODBC keeps the first ODBCSYSINI it reads for the whole process:
    // under the test-database fixture its private files stay in force for
    // the tests that connect.
    if (!ks::os::GetEnv("ODBCSYSINI")) {
        SetEnv("ODBCSYSINI", File(""));
        SetEnv("ODBCINI", File("odbc.ini"));
    }
    ks::fh::FHENV env;
    env.settings.write_error_log = 1;
    env.settings.error_log_file = File("error.log");
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env.henv)));
    SQLSetEnvAttr(env.henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.henv, &dbc)));
    SQLCHAR dsn[] = "NoSuchSource";
    ASSERT_FALSE(SQL_SUCCEEDED(SQLConnect(dbc, dsn, SQL_NTS, nullptr, 0, nullptr, 0)));
    ks::fh::PassOdbcDiagnostics(env, SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env.henv);
    // "[time] SQLSTATE:\tIM002", then the native error and the text lines.
    auto lines = ks::test::ReadFileLines(File("error.log"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("] SQLSTATE:\tIM002"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("Native:\t\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("Text:\t\t", 0), 0u) << lines[2];
}

}  // namespace
