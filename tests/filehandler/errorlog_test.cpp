// Error-log lines and the diagnostics passed to them.
#include "runtime/filehandler/messages/errorlog.h"

#include <gtest/gtest.h>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/librarybox.h"
#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/messages/resources.h"
#include "runtime/filehandler/settings/environment.h"
#include "tests/filehandler/fh_fixture.h"
#include "tests/support/library_boxes.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::fh::FHSETTINGS;
using ks::test::ReadFileLines;

// The fixture pairs settings that log into the test's own directory with a reader of that log. The
// tests can then compare plain message texts, although the time stamp in front of each line
// differs on every run.
class ErrorLogTest : public ks::test::FileHandlerTest {
  protected:
    // Each call returns fresh settings, so a test may switch off or redirect its own copy and call
    // this again to get the working log back. The file name is the same on every call, which lets
    // Messages() find what any of them wrote.
    FHSETTINGS Logging() {
        FHSETTINGS settings;
        settings.write_error_log = 1;
        settings.error_log_file = File("error.log");
        return settings;
    }
    // The lines of the log without their time stamps.
    std::vector<std::string> Messages() {
        std::vector<std::string> messages;
        for (const std::string& line : ReadFileLines(File("error.log"))) {
            // The checks are EXPECT rather than ASSERT because gtest's ASSERT macros return
            // without a value and so don't compile in a function that returns one.
            EXPECT_EQ(line.front(), '[') << line;
            size_t end = line.find("] ");
            EXPECT_NE(end, std::string::npos) << line;
            // The first "] " ends the stamp, and adding 2 steps over the bracket and the blank:
            // "[t] Fifth" leaves "Fifth". Brackets inside the message, as in
            // "[KESTRUM][SQLRECIO]Cut", stay because the search stops at the first match.
            messages.push_back(line.substr(end + 2));
        }
        return messages;
    }
};

TEST(LogLine, TimeMessageAndQuotedName) {
    using ks::fh::FormatLogLine;
    EXPECT_EQ(FormatLogLine("Sat Dec 12 10:00:00 2026", "Recording mode is not fixed: ", "CUST"),
              "[Sat Dec 12 10:00:00 2026] Recording mode is not fixed: \"CUST\"\n");
    // Without a name the line ends after the message, with no empty pair of quotes.
    EXPECT_EQ(FormatLogLine("t", "No name", std::nullopt), "[t] No name\n");
    // The masked value runs to the closing brace, not to the first semicolon. Pwd={x;y} therefore
    // becomes Pwd=***** with no "y}" left over, and UID=u after it stays readable.
    EXPECT_EQ(FormatLogLine("t", "Open: ", "TBL=A;DSN=B;Pwd={x;y};UID=u"),
              "[t] Open: \"TBL=A;DSN=B;Pwd=*****;UID=u\"\n");
    // Masking covers the message text as well as the quoted name, and the key is found in either
    // spelling, Pwd or PASSWORD.
    EXPECT_EQ(FormatLogLine("t", "Cannot open TBL=A;PASSWORD=p", std::nullopt),
              "[t] Cannot open TBL=A;PASSWORD=*****\n");
}

TEST(LogLine, StringResources) {
    EXPECT_EQ(ks::fh::ResourceString(2000), "KESTRUM Tallowmere - ODBC Error");
    EXPECT_EQ(ks::fh::ResourceString(2002), "KESTRUM Tallowmere - Error");
    // A number without a string gives an empty text, not an error.
    EXPECT_EQ(ks::fh::ResourceString(1999), "");
}

TEST(LogLine, DiagnosticFormatCutsTheState) {
    // An SQLSTATE has five characters, so the sixth of "HY000X" is dropped. The text comes without
    // a closing line feed.
    EXPECT_EQ(ks::fh::FormatDiagnostic("HY000X", -7, "Failed"),
              "SQLSTATE:\tHY000\nNative:\t\t-7\nText:\t\tFailed");
}

TEST_F(ErrorLogTest, WritesOnlyWhenSwitchedOnWithAFile) {
    FHSETTINGS settings = Logging();
    ks::fh::WriteLogLine(settings, "First: ", "A");
    settings.write_error_log = 0;
    ks::fh::WriteLogLine(settings, "Second");
    settings.write_error_log = 1;
    settings.error_log_file.clear();
    ks::fh::WriteLogLine(settings, "Third");
    // The directory doesn't exist, so the log can't be opened. The call must simply return, and
    // the line is lost.
    settings.error_log_file = File("missing-dir/error.log");
    ks::fh::WriteLogLine(settings, "Fourth");
    // Fresh settings name the first file again: the failed write before it must not stop later
    // lines, and this one is appended after "First" rather than replacing it.
    ks::fh::WriteLogLine(Logging(), "Fifth");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"First: \"A\"", "Fifth"}));
}

// TLM_VERBOSE 2 shows each message in a box where a window can be shown;
// Cancel on the second shows no third, and the log gets all three.
TEST_F(ErrorLogTest, QueueMessagesGoOneLineEachAndLeaveTheQueue) {
    ks::fh::FHENV env;
    env.settings = Logging();
    env.settings.verbose = 2;
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ASSERT_NE(queue, nullptr);
    // The three messages mix errors with a success-with-info, and one has a name to append. The
    // log has to treat them alike and keep the order in which they were registered.
    DBCRegisterMsgS(queue, "42S02", 1, DBC_ERROR, "Table missing: ", "T");
    DBCRegisterMsgS(queue, "01004", 2, DBC_SUCCESS_WITH_INFO, "Cut");
    DBCRegisterMsgS(queue, "HY000", 3, DBC_ERROR, "Third");
    // The answers are used in order, OK for the first box and Cancel for the second. What comes
    // back is the text of the boxes that were shown.
    const std::vector<std::string> shown = ks::test::AnsweringLibraryBoxes(
        "KESTRUM Tallowmere - Error", [&] { ks::fh::PassQueueMessages(queue, env); },
        {ks::test::kBoxOk, ks::test::kBoxCancel});
    // Passing the messages on also takes them off the queue: the code is back to success and a
    // query finds no record, so a second pass would not log them again.
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);
    EXPECT_EQ(DBCQueryMsgS(queue, nullptr, nullptr, nullptr, nullptr, 0, nullptr), DBC_NO_DATA);
    DBCDestroyMsgQueueS(queue);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"[KESTRUM][SQLRECIO]Table missing: T",
                                        "[KESTRUM][SQLRECIO]Cut", "[KESTRUM][SQLRECIO]Third"}));
    const std::vector<std::string> boxes_before_cancel{"[KESTRUM][SQLRECIO]Table missing: T",
                                                       "[KESTRUM][SQLRECIO]Cut"};
    // Where no window can be shown the list must be empty, while the log checked above is the same
    // in both cases.
    EXPECT_EQ(shown, ks::os::CanShowWindows() ? boxes_before_cancel : std::vector<std::string>{});
}

// Without TLM_VERBOSE no box is shown; the log still gets the message.
TEST_F(ErrorLogTest, NoBoxWithoutVerbose) {
    ks::fh::FHENV env;
    env.settings = Logging();
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    ASSERT_NE(queue, nullptr);
    DBCRegisterMsgS(queue, "42S02", 1, DBC_ERROR, "Quiet");
    // The verbose setting keeps its default here, and that alone must keep the box away, since the
    // queue holds an error just as in the test above.
    EXPECT_TRUE(ks::test::AnsweringLibraryBoxes("KESTRUM Tallowmere - Error", [&] {
                    ks::fh::PassQueueMessages(queue, env);
                }).empty());
    DBCDestroyMsgQueueS(queue);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"[KESTRUM][SQLRECIO]Quiet"}));
}

// A database's diagnostics in boxes captioned "ODBC Error", as the log
// line shows them; Cancel on the first box shows no more of that call.
TEST_F(ErrorLogTest, OdbcDiagnosticsInTheirBoxes) {
    // unixODBC keeps the first ODBCSYSINI it reads for the whole process
    // (see errorlog_posix_test.cpp).
    if (!ks::os::GetEnv("ODBCSYSINI")) {
        // The scratch directory holds no odbc.ini, so unixODBC finds no source by the name used
        // below and the connect fails with IM002.
        SetEnv("ODBCSYSINI", File(""));
        SetEnv("ODBCINI", File("odbc.ini"));
    }
    ks::fh::FHENV env;
    env.settings = Logging();
    env.settings.verbose = 1;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env.henv)));
    // The ODBC version has to be set before the connection handle is allocated; the driver manager
    // refuses the allocation otherwise.
    SQLSetEnvAttr(env.henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.henv, &dbc)));
    SQLCHAR dsn[] = "NoSuchSource";
    ASSERT_FALSE(SQL_SUCCEEDED(SQLConnect(dbc, dsn, SQL_NTS, nullptr, 0, nullptr, 0)));
    // The records belong to the connection handle, so they are passed on before it is freed.
    // Cancel answers the first box.
    const std::vector<std::string> shown = ks::test::AnsweringLibraryBoxes(
        "KESTRUM Tallowmere - ODBC Error",
        [&] { ks::fh::PassOdbcDiagnostics(env, SQL_HANDLE_DBC, dbc); }, {ks::test::kBoxCancel});
    // The connection goes before its environment, because an environment that still has
    // connections can't be freed.
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env.henv);
    // "[time] SQLSTATE:\tIM002", then the native error and the text lines.
    const std::vector<std::string> logged = ReadFileLines(File("error.log"));
    // An ASSERT, since the next check indexes the list and must not run on an empty one.
    ASSERT_GE(logged.size(), 3u);
    EXPECT_NE(logged[0].find("] SQLSTATE:\tIM002"), std::string::npos) << logged[0];
    if (ks::os::CanShowWindows()) {
        ASSERT_EQ(shown.size(), 1u);
        // Only the start is compared, as the native code and the wording come from the driver
        // manager. The box text begins at SQLSTATE, without the log's time stamp.
        EXPECT_EQ(shown.front().rfind("SQLSTATE:\tIM002\nNative:\t\t", 0), 0u) << shown.front();
    } else {
        EXPECT_TRUE(shown.empty());
    }
}

}  // namespace
