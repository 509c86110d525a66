// DSSETUP: its command line and expansions as tables, and the steps of step
// files run in process over a registry in memory, each case in a directory of
// its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/files/windir.h"
#include "tests/support/scratch_files.h"
#include "tools/settings/programs.h"
#include "tests/configtools/setup_cases.h"
#include "tools/setup/steps.h"

namespace ks::setup {
namespace {

// Three layers are checked here: ParseCommandLine against a table of lines, ExpandValue and
// DirectoryValue against fixed inputs, and RunSetup as a whole. For the whole runs, the test fills
// a SetupWay with closures that run the tool and read the store back, and CheckSetupCase uses them
// on one case. RecordedProgress collects the steps shown, for cases that must stop early. In a
// LineCase, empty definitions mean an expected error, except for the empty line and the line of
// twenty definitions.
struct LineCase {
    const char* line;
    std::vector<Definition> definitions;  // empty with an error
};

TEST(SetupCommandLine, DefinitionsAndErrors) {
    const std::string twenty = test::TwentyDefinitions();
    // Twenty definitions are accepted and one more is an error. The name of exactly kMaxNameLength
    // below likewise passes where one character more fails.
    const std::string twenty_one = twenty + " /d X=1";
    const std::string long_name = "-D " + std::string(kMaxNameLength + 1, 'n') + "=1";
    const std::string longest_name = "-D " + std::string(kMaxNameLength, 'n') + "=1";
    const std::string long_value = "-D N=" + std::string(kMaxValueLength + 1, 'v');
    // Unquoted names keep the blank before the equals sign ("Y "), while blanks before a value are
    // dropped. Inside quotes a doubled quote stands for one. Text between a quoted name and the
    // equals sign is ignored ("junk"), but text after a quoted value is an error.
    const LineCase cases[] = {
        {"", {}},
        {"-D DIR=c:\\target", {{"DIR", "c:\\target"}}},
        {"/dDIR=x -D  Y = 2", {{"DIR", "x"}, {"Y ", "2"}}},
        {"-D \"A \"\"B\"\"\" junk= 'v''w x'", {{"A \"B\"", "v'w x"}}},
        {"-D 'DIR%'=\"a b\"", {{"DIR%", "a b"}}},
        {twenty.c_str(), {}},
        {twenty_one.c_str(), {}},
        {"-X A=1", {}},
        {"word", {}},
        {"-D =1", {}},
        {"-D A", {}},
        {"-D A=", {}},
        {"-D A=  ", {}},
        {"-D \"A=1", {}},
        {"-D A=\"1", {}},
        {"-D A=\"1\"x", {}},
        {long_name.c_str(), {}},
        {longest_name.c_str(), {{std::string(kMaxNameLength, 'n'), "1"}}},
        {long_value.c_str(), {}},
    };
    for (const LineCase& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.line);
        const bool expect_ok = !c.definitions.empty() || std::string_view(c.line).empty() ||
                               std::string_view(c.line) == twenty;
        EXPECT_EQ(parsed.error.empty(), expect_ok) << c.line << ": " << parsed.error;
        if (std::string_view(c.line) == twenty) {
            EXPECT_EQ(parsed.definitions.size(), 20u);
            continue;
        }
        if (!expect_ok) {
            continue;
        }
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(parsed.definitions.size(), c.definitions.size()) << c.line;
        for (std::size_t at = 0; at < c.definitions.size(); ++at) {
            EXPECT_EQ(parsed.definitions[at].name, c.definitions[at].name) << c.line;
            EXPECT_EQ(parsed.definitions[at].value, c.definitions[at].value) << c.line;
        }
    }
}

TEST(SetupExpansion, PercentThenDollarThenDirectory) {
    // "%dir" has to give "/opt/app": names match without regard to case and the first match wins
    // over the later "dir". ENV holds a dollar value, so "%ENV" shows that the dollar step works
    // on the result of the percent step.
    const std::vector<Definition> definitions = {{"DIR", "/opt/app"}, {"DIR%", "/opt/other"}, {"dir", "late"},
                                                 {"ENV", "$HOME_OF_TEST"}};
    const EnvironmentLookup environment = [](std::string_view name) -> std::optional<std::string> {
        if (name == "HOME_OF_TEST") {
            return std::string("/home/test");
        }
        return std::nullopt;
    };
    struct Case {
        const char* value;
        const char* expanded;
    };
    // A dollar name ends at a slash, backslash or blank, and what follows it is dropped when the
    // name is found. An unknown name leaves the whole value as it was, and a dollar sign that is
    // not the first character means nothing.
    const Case cases[] = {
        {"%dir", "/opt/app"},          {"%DIR%", "/opt/other"},   {"%DIRX", "%DIRX"},
        {"%", "%"},                    {"DIR", "DIR"},            {"%ENV", "/home/test"},
        {"$HOME_OF_TEST", "/home/test"}, {"$HOME_OF_TEST\\sub", "/home/test"},
        {"$HOME_OF_TEST/sub", "/home/test"}, {"$HOME_OF_TEST more", "/home/test"},
        {"$UNSET_OF_TEST\\sub", "$UNSET_OF_TEST\\sub"}, {"$", "$"}, {"x$HOME_OF_TEST", "x$HOME_OF_TEST"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandValue(c.value, definitions, environment), c.expanded) << c.value;
    }
    const std::string separator(1, os::PathSeparator());
    EXPECT_EQ(DirectoryValue(""), separator);
    // The value is cut at the semicolon, its blank stays, and the separator is added. "a/" already
    // ends in a slash and gets none.
    EXPECT_EQ(DirectoryValue("a ;b"), "a " + separator);
    EXPECT_EQ(DirectoryValue("a/"), "a/");
    EXPECT_EQ(DirectoryValue("."), "." + separator);
}

// Shows which steps ran.
class RecordedProgress : public Progress {
  public:
    void Step(StepText step) override { shown += "step " + std::to_string(static_cast<int>(step)) + ";"; }
    void Section(std::string_view name) override { shown += std::string(name) + ";"; }
    std::string shown;
};

class SetupRun : public ::testing::TestWithParam<test::SetupCase> {};

// In process, over a registry in memory; a command-line error shows no step
// but the first.
TEST_P(SetupRun, StepsOfTheStepFile) {
    reg::ScopedStore store(std::make_shared<reg::MemoryStore>());
    std::shared_ptr<reg::Store> active = reg::ActiveStore();
    RecordedProgress progress;
    test::SetupWay way;
    way.run = [&](const std::string& program_directory, const std::string& line, const std::string& cwd) {
        // The working directory belongs to the whole process, so it is noted before the change and
        // put back for the next case.
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(cwd);
        std::ostringstream log;
        // The log part starts empty because the stream holds its text only after RunSetup has
        // returned.
        test::SetupRunResult result{RunSetup(program_directory, line, progress, log), {}};
        result.log = log.str();
        std::filesystem::current_path(previous);
        return result;
    };
    way.value = [&](std::string_view key, std::string_view name) -> std::optional<reg::Value> {
        reg::ResultOf<reg::Value> read = active->QueryValue(reg::Hive::kLocalMachine, key, name);
        return read.ok() ? std::optional<reg::Value>(read.value) : std::nullopt;
    };
    way.key_exists = [&](std::string_view key) { return active->KeyExists(reg::Hive::kLocalMachine, key).ok(); };
    test::CheckSetupCase(GetParam(), way);
    if (!GetParam().command_line) {
        // Compared whole, so a second step or any section name would fail it.
        EXPECT_EQ(progress.shown, "step 3000;");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupRun, ::testing::ValuesIn(test::kSetupCases), test::CaseName);

}  // namespace
}  // namespace ks::setup
