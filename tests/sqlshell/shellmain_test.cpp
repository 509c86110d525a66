// The command line of sqlshell and the engine in process behind it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/sqlshell/shellengine.h"
#include "tools/sqlshell/shellmain.h"

namespace ks::sqlshell {
namespace {

using ::testing::HasSubstr;

// Runs the shell's entry point inside the test process, with string streams in place of the
// console, and then the local engine without the command line around it. The exit code tells
// outcomes apart: 0 when the statements succeed, 1 when one fails, 2 when the command line is
// wrong or the catalog does not open. Complaints of the last kind go to the error stream, while a
// failing statement's messages belong to the normal output.
struct Ran {
    int code;
    std::string out;
    std::string err;
};

Ran Shell(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = ShellMain(args, in, out, err);
    return {code, out.str(), err.str()};
}

TEST(ShellMain, RefusesAWrongCommandLine) {
    // An unknown option, bad values for two type options, three options that lack their value, and
    // two files that do not exist.
    const std::vector<std::vector<std::string>> wrong = {
        {"--bogus"}, {"--type", "btrieve"}, {"--catalog-type", "x"},          {"--test"}, {"--dir"},
        {"--user"},  {"no/such/file.sql"},  {"--test", "no/such/script.test"}};
    for (const auto& args : wrong) {
        const Ran ran = Shell(args);
        EXPECT_EQ(ran.code, 2) << args[0];
        EXPECT_THAT(ran.err, HasSubstr("sqlshell: ")) << args[0];
    }
}

TEST(ShellMain, ACatalogThatDoesNotOpenStopsBeforeAnyStatement) {
    const Ran ran = Shell({"--dir", "/no/such/directory/here"}, "SELECT A FROM T");
    EXPECT_EQ(ran.code, 2);
    EXPECT_THAT(ran.err, HasSubstr("the catalog does not open"));
    // A statement that ran and failed would have left its messages in the output, so an empty
    // output shows that the SELECT was not tried.
    EXPECT_EQ(ran.out, "");
}

TEST(ShellMain, PrintsTheMessagesOfAFailingStatementAndExitsWithOne) {
    const Ran ran = Shell({"--echo"}, "SELECT A FROM NOWHERE;\n");
    EXPECT_EQ(ran.code, 1);
    EXPECT_THAT(ran.out, HasSubstr("SELECT A FROM NOWHERE;\n"));
    EXPECT_THAT(ran.out, HasSubstr("42000 Table not found  \"NOWHERE\""));
    EXPECT_THAT(ran.out, HasSubstr("NOWHERE"));
}

// Three statements share the last input lines without newlines between them, yet each is echoed on
// its own line with its semicolon. A DELETE that matches nothing reports "0 rows" and still counts
// as success, and the empty string stored in B reads back as NULL.
TEST(ShellMain, PrintsRowsCountsAndOkForEachStatement) {
    const Ran ran = Shell({"--echo"},
                          "CREATE TABLE T (A INTEGER, B CHAR(4));\n"
                          "INSERT INTO T (A, B) VALUES (1, 'x');\n"
                          "INSERT INTO T (A, B) VALUES (-2147483648, '');\n"
                          "SELECT A, B FROM T WHERE A = 1; DELETE FROM T WHERE A = 2;"
                          "SELECT A, B FROM T WHERE A < 0;");
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.out,
              "CREATE TABLE T (A INTEGER, B CHAR(4));\nOK\n"
              "INSERT INTO T (A, B) VALUES (1, 'x');\n1 row\n"
              "INSERT INTO T (A, B) VALUES (-2147483648, '');\n1 row\n"
              "SELECT A, B FROM T WHERE A = 1;\n1 | x\n(1 row)\n"
              "DELETE FROM T WHERE A = 2;\n0 rows\n"
              "SELECT A, B FROM T WHERE A < 0;\n-2147483648 | NULL\n(1 row)\n");
}

TEST(LocalEngine, AnswersItsNameAndItsFileType) {
    ShellOptions options;
    // The engine answers to the file type it was opened with, so "isam" is refused here although
    // it is a type the shell knows.
    options.file_type = "temp";
    LocalEngine engine(options);
    ASSERT_TRUE(engine.ok());
    EXPECT_TRUE(engine.Answers("kestrum"));
    EXPECT_TRUE(engine.Answers("temp"));
    EXPECT_FALSE(engine.Answers("isam"));
    EXPECT_FALSE(engine.Answers("missing"));
    EXPECT_FALSE(engine.Answers("sqlite"));
}

TEST(LocalEngine, AStatementThatDoesNotParseIsAnError) {
    LocalEngine engine(ShellOptions{});
    ASSERT_TRUE(engine.ok());
    const Outcome outcome = engine.Run("SELEKT 1");
    EXPECT_TRUE(outcome.error);
    // This has to stop the test, because messages[0] below would read past the end of an empty
    // list.
    ASSERT_FALSE(outcome.messages.empty());
    EXPECT_EQ(outcome.messages[0].state, "42000");
    EXPECT_FALSE(outcome.has_rows);
}

}  // namespace
}  // namespace ks::sqlshell
