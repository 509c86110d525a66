/*
 * Checks the debug log from its configuration to the lines in the file. The fixture writes a
 * debug.ini into a temporary directory and points the environment at it; DBCDebugLogInitializeS
 * then reads the switched-on categories and the output file. DBCDebugLogS drops text of other
 * categories and writes the rest as category, colon, tab and text, while ks_dbglog goes to the
 * output without a category. Flags and output outlive a single test, so each test sets them up
 * afresh and closes the output afterwards.
 */
#include "lib/dbc/config/debuglog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lib/dbc/config/debugsink.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::ReadFileLines;

// A debug configuration in a private Windows directory whose lines go to a
// log file there.
class DebugLogTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so nothing is written to a path
    // built from an empty directory name.
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

    void TearDown() override {
        // Close the log file, so that the directory can go.
        ks::debug::SetDebugOutput({});
    }

    // Writes the configuration: the given [Flags] lines and the log file as
    // output; then reads it.
    void Configure(const std::vector<std::string>& flags) {
        std::string text = "[Flags]\n";
        for (const std::string& line : flags) {
            text += line + "\n";
        }
        // The section follows the flags, because lines after its heading would no longer count as
        // [Flags].
        text += "[Output]\nFile=" + LogPath() + "\n";
        ASSERT_TRUE(ks::test::WriteFileBytes(dir_.File("debug.ini"), text));
        DBCDebugLogInitializeS();
    }

    std::string LogPath() const { return dir_.File("debug.log"); }
    std::vector<std::string> Logged() const { return ReadFileLines(LogPath()); }

    // The order of these members matters: windir_ takes its value from dir_, so dir_ must be built
    // first. Destruction runs backwards, restoring the environment before the directory goes.
    ks::os::ScopedTempDirectory dir_;
    ks::os::ScopedEnv windir_{"KESTRUM_WINDIR", dir_.path()};
    ks::os::ScopedEnv config_{"KSDEBUGCONF", "debug.ini"};
};

TEST_F(DebugLogTest, CategoriesAreSwitchedOnByTheConfiguration) {
    struct Case {
        std::vector<std::string> flags;
        std::vector<std::string> expected;  // of the calls below
    };
    // The literal with \xDF is split because a hexadecimal escape takes in all the hex digits that
    // follow, and the "e" would become part of it.
    const std::vector<std::string> categories = {"SqlPrep",
                                                 "sqlprep",
                                                 "SqlPrep  ",
                                                 "all",
                                                 "Stra\xDF"
                                                 "e",
                                                 "Other"};
    // SqlPrep=on passes "SqlPrep" and "SqlPrep  " but not "sqlprep": case counts, trailing blanks
    // do not, yet they are kept in the line. "All" opens all categories, whereas "all" is an
    // ordinary name. The value must be "on" in any case, quoted or not; "ONE" and "yes" switch
    // nothing on.
    const std::vector<Case> cases = {
        {{"SqlPrep=on"}, {"SqlPrep:\ttext", "SqlPrep  :\ttext"}},
        {{"All=On"},
         {"SqlPrep:\ttext", "sqlprep:\ttext", "SqlPrep  :\ttext", "all:\ttext",
          "Stra\xDF"
          "e:\ttext",
          "Other:\ttext"}},
        {{"all=On"}, {"all:\ttext"}},
        // Byte for byte: no collation takes "ß" for "ss".
        {{"Strasse=on"}, {}},
        {{"SqlPrep=off", "Other=ONE", "sqlprep = \"oN\" ; quoted", "All=yes"}, {"sqlprep:\ttext"}},
        {{"; SqlPrep=on", "Other;=on"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.empty() ? std::string("(none)") : c.flags[0]);
        // The output is closed before its file is removed, so that each case starts with an empty
        // log; Configure opens it again.
        ks::debug::SetDebugOutput({});
        std::remove(LogPath().c_str());
        Configure(c.flags);
        for (const std::string& category : categories) {
            DBCDebugLogS(category.c_str(), "text");
        }
        EXPECT_EQ(Logged(), c.expected);
    }
}

TEST_F(DebugLogTest, NothingIsLoggedWithoutAConfiguration) {
    for (std::optional<std::string_view> config :
         {std::optional<std::string_view>(), std::optional<std::string_view>("missing.ini"),
          std::optional<std::string_view>("")}) {
        SCOPED_TRACE(config.value_or("(unset)"));
        ks::os::ScopedEnv unset("KSDEBUGCONF", config);
        DBCDebugLogInitializeS();
        // The output is set after the initialization, which sets it too. With a working output,
        // missing lines can only be due to the categories, and the direct line proves that it
        // works.
        ASSERT_TRUE(ks::debug::SetDebugOutput(LogPath()));
        DBCDebugLogS("All", "text");
        DBCDebugLogS("SqlPrep", "text");
        ks_dbglog("straight to the sink");
        EXPECT_EQ(Logged(), std::vector<std::string>{"straight to the sink"});
        ks::debug::SetDebugOutput({});
        std::remove(LogPath().c_str());
    }
}

TEST_F(DebugLogTest, ConfigurationIsReadOnceUntilInitializedAgain) {
    Configure({"First=on"});
    // The file now names Second, but the flags in memory still name First, so "a" is logged and
    // "b" is not. After the next initialization it is the reverse. That "a" is still there shows
    // that reopening the log appends to it.
    ASSERT_TRUE(ks::test::WriteFileBytes(dir_.File("debug.ini"),
                                         "[Flags]\nSecond=on\n[Output]\nFile=" + LogPath() + "\n"));
    DBCDebugLogS("First", "a");
    DBCDebugLogS("Second", "b");
    DBCDebugLogInitializeS();
    DBCDebugLogS("First", "c");
    DBCDebugLogS("Second", "d");
    EXPECT_EQ(Logged(), (std::vector<std::string>{"First:\ta", "Second:\td"}));
}

TEST_F(DebugLogTest, LinesAreCutAt2047Characters) {
    Configure({"Cat=on"});
    std::string text(3000, 'x');
    DBCDebugLogS("Cat", text.c_str());
    // The limit covers the whole line: "Cat:\t" takes 5 characters and leaves 2042 for the text.
    // This text fits exactly and stays whole, while the 3000 characters above lose 958.
    DBCDebugLogS("Cat", std::string(2042, 'y').c_str());
    std::vector<std::string> lines = Logged();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Cat:\t" + text.substr(0, 2042));
    EXPECT_EQ(lines[0].size(), 2047u);
    EXPECT_EQ(lines[1], "Cat:\t" + std::string(2042, 'y'));
}

TEST_F(DebugLogTest, PasswordsNeverReachTheLog) {
    Configure({"SQLLibrary=on"});
    DBCDebugLogS("SQLLibrary",
                 "SQLCreateStatement: Statement=1,Attributes='UID=joe;PWD=s3cret;DSN=x'");
    // The braced value contains both a semicolon and a closing brace, so masking that stopped at
    // the first of either would leave part of the password in the line.
    DBCDebugLogS("SQLLibrary", "Connect=Protocol=TCP;Host=h;Password={se;cr}et};Port=1");
    // Masking also covers lines that skip the categories, lower case, and blanks around the equals
    // sign; the blank after it is replaced along with the value. The five asterisks do not show
    // the password's length.
    ks_dbglog("pwd = hunter2");
    std::vector<std::string> lines = Logged();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "SQLLibrary:\tSQLCreateStatement: Statement=1,Attributes='UID=joe;"
                         "PWD=*****;DSN=x'",
                         "SQLLibrary:\tConnect=Protocol=TCP;Host=h;Password=*****;Port=1",
                         "pwd =*****",
                     }));
}

}  // namespace
