// DSSETUP: its command line and expansions as tables, and the steps of step
// files run in process over a registry in memory, each case in a directory of
// its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/base/environment.h"
#include "lib/base/registry.h"
#include "lib/base/registry_memory.h"
#include "lib/base/tempfile.h"
#include "lib/base/windir.h"
#include "tests/support/scratch_files.h"
#include "tools/settings/programs.h"
#include "tools/setup/steps.h"

namespace ks::setup {
namespace {

struct LineCase {
    const char* line;
    std::vector<Definition> definitions;  // empty with an error
};

std::string TwentyDefinitions() {
    std::string line;
    for (int at = 0; at < 20; ++at) {
        line += " -DN" + std::to_string(at) + "=" + std::to_string(at);
    }
    return line;
}

TEST(SetupCommandLine, DefinitionsAndErrors) {
    const std::string twenty = TwentyDefinitions();
    const std::string twenty_one = twenty + " /d X=1";
    const std::string long_name = "-D " + std::string(kMaxNameLength + 1, 'n') + "=1";
    const std::string longest_name = "-D " + std::string(kMaxNameLength, 'n') + "=1";
    const std::string long_value = "-D N=" + std::string(kMaxValueLength + 1, 'v');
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
        ASSERT_EQ(parsed.definitions.size(), c.definitions.size()) << c.line;
        for (std::size_t at = 0; at < c.definitions.size(); ++at) {
            EXPECT_EQ(parsed.definitions[at].name, c.definitions[at].name) << c.line;
            EXPECT_EQ(parsed.definitions[at].value, c.definitions[at].value) << c.line;
        }
    }
}

TEST(SetupExpansion, PercentThenDollarThenDirectory) {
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

std::string Replaced(std::string text, std::string_view mark, std::string_view by) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
        text.replace(at, mark.size(), by);
    }
    return text;
}

struct RegistryValue {
    std::string_view key;
    const char* name;
    const char* text;  // REG_SZ, or null for a DWORD
    std::uint32_t number;
};

// One run of DSSETUP. "{T}" in the step file, the command line and the paths
// stands for the case's directory, "{S}" for the path separator; the program
// directory is "{T}/bin/", the current directory "{T}/cwd".
struct SetupCase {
    const char* what;
    const char* command_line;
    const char* step_file;  // null: no "TLM.INI"
    std::vector<const char*> files_before;
    int exit_code;
    std::vector<const char*> files_after;
    std::vector<const char*> files_not_after;
    std::vector<RegistryValue> values;
    std::vector<std::string_view> keys_not_made;
};

constexpr const char* kCopyTwo = "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=a.txt,b.txt\nSourceDir={T}{S}src\n";
constexpr const char* kHandlerSettings =
    "[ODBC Options]\nSQL_ATTR_QUERY_TIMEOUT=25\nTLM_LOCK_TIMEOUT=9\n[Other Options]\n"
    "TLM_DATA_DEFINITIONS={T}{S}defs\n[Micro Focus Language Options]\nSQL_INTEGER=2\nSQL_DATE_FORMAT=3\n";

const SetupCase kSetupCases[] = {
    {"no step file", "", nullptr, {}, 0, {}, {}, {}, {}},
    {"percent definition as target", "-D DIR={T}{S}out", 
     "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=a.txt,b.txt\nSourceDir={T}{S}src\nTargetDir=%dir\n",
     {"src/a.txt", "src/b.txt"}, 0, {"out/a.txt", "out/b.txt"}, {}, {}, {}},
    {"name between percent signs not defined", "-D DIR={T}{S}out",
     "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=a.txt\nSourceDir={T}{S}src\nTargetDir=%DIR%\n",
     {"src/a.txt"}, 0, {"cwd/%DIR%/a.txt"}, {"out/a.txt"}, {}, {}},
    {"name between percent signs defined", "-D \"DIR%\"={T}{S}out",
     "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=a.txt\nSourceDir={T}{S}src\nTargetDir=%DIR%\n",
     {"src/a.txt"}, 0, {"out/a.txt"}, {}, {}, {}},
    {"dollar variable drops what follows", "",
     "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=a.txt\nSourceDir=$KS_SETUP_TEST_SOURCE\\sub\nTargetDir={T}{S}out\n",
     {"src/a.txt"}, 0, {"out/a.txt"}, {}, {}, {}},
    {"semicolon cuts the directory", "",
     "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=a.txt\nSourceDir=\"{T}{S}src ;elsewhere\"\nTargetDir={T}{S}out\n",
     {"src /a.txt"}, 0, {"out/a.txt"}, {}, {}, {}},
    {"list with an empty item", "",
     "[Tallowmere]\nCopyFiles=Three\n[Three]\nFiles=a.txt, ,b.txt,c.txt \nSourceDir={T}{S}src\nTargetDir={T}{S}out\n",
     {"src/a.txt", "src/b.txt", "src/c.txt"}, 0, {"out/a.txt", "out/b.txt", "out/c.txt"}, {}, {}, {}},
    {"target made with its parents", "",
     "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=a.txt\nSourceDir={T}{S}src\nTargetDir={T}{S}x{S}y{S}z\n",
     {"src/a.txt"}, 0, {"x/y/z/a.txt"}, {}, {}, {}},
    {"twenty-one definitions", nullptr, kCopyTwo, {"src/a.txt", "src/b.txt"}, 1, {}, {"cwd/a.txt"}, {}, {}},
    {"a copy fails", "",
     "[Tallowmere]\nCopyFiles=Two\nRegistryEntries=Values\n[Two]\nFiles=a.txt,missing.txt,b.txt\n"
     "SourceDir={T}{S}src\nTargetDir={T}{S}out\n[Values]\nA=1\n",
     {"src/a.txt", "src/b.txt"}, 1, {"out/a.txt"}, {"out/b.txt"}, {}, {kRegistryEntriesKey}},
    {"file name outside its directory", "",
     "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=..{S}a.txt\nSourceDir={T}{S}src\nTargetDir={T}{S}out{S}in\n",
     {"a.txt"}, 1, {}, {"out/a.txt"}, {}, {}},
    {"embedded-SQL settings", "",
     "[Tallowmere]\nConfigData=E,Lower\n[E]\nFiles=e.ini\nSourceDir={T}{S}src\nKey=EmbeddedSQL\n"
     "[Lower]\nFiles=h.ini\nSourceDir={T}{S}src\nKey=embeddedsql\n",
     {"src/e.ini", "src/h.ini"}, 0, {}, {},
     {{settings::kEsqlKey, "SQL_ATTR_QUERY_TIMEOUT", nullptr, 44},
      {settings::kEsqlKey, "SQL_ATTR_CURSOR_SCROLLABLE", nullptr, 1}},
     {settings::kHandlerKey}},
    {"file-handler settings", "",
     "[Tallowmere]\nConfigData=H\n[H]\nFiles=h.ini\nSourceDir={T}{S}src\nKey=FileHandler\n", {"src/h.ini"}, 0,
     {}, {},
     {{settings::kHandlerKey, "SQL_ATTR_QUERY_TIMEOUT", nullptr, 25},
      {settings::kHandlerKey, "TLM_DATA_DEFINITIONS", "{T}{S}defs", 0},
      {settings::kMicroFocusKey, "SQL_INTEGER", nullptr, 2},
      {settings::kMicroFocusKey, "SQL_BIT", nullptr, 21},
      {settings::kMicroFocusKey, "SQL_INTEGER_NULL", nullptr, 3}},
     {settings::kEsqlKey}},
    {"settings file missing", "",
     "[Tallowmere]\nConfigData=H\nRegistryEntries=V\n[H]\nFiles=none.ini\nSourceDir={T}{S}src\nKey=FileHandler\n"
     "[V]\nA=1\n",
     {}, 1, {}, {}, {}, {settings::kHandlerKey, kRegistryEntriesKey}},
    {"registry entries", "-D who=me",
     "[Tallowmere]\nRegistryEntries=Any name\n[Any name]\nA=first\nB=%WHO\n", {}, 0, {}, {},
     {{kRegistryEntriesKey, "A", "first", 0}, {kRegistryEntriesKey, "B", "me", 0}}, {}},
};

class SetupRun : public ::testing::TestWithParam<SetupCase> {};

std::string FileIn(const std::string& dir, std::string_view relative) {
    return (std::filesystem::path(dir) / std::filesystem::path(std::string(relative))).string();
}

TEST_P(SetupRun, StepsOfTheStepFile) {
    const SetupCase& c = GetParam();
    const os::ScopedTempDirectory dir("kssetup");
    const std::string separator(1, os::PathSeparator());
    auto fill = [&](std::string_view text) {
        return Replaced(Replaced(std::string(text), "{T}", dir.path()), "{S}", separator);
    };
    std::filesystem::create_directories(FileIn(dir.path(), "bin"));
    std::filesystem::create_directories(FileIn(dir.path(), "cwd"));
    if (c.step_file) {
        ASSERT_TRUE(test::WriteFileBytes(FileIn(dir.path(), "bin/TLM.INI"), fill(c.step_file)));
    }
    for (const char* file : c.files_before) {
        std::filesystem::create_directories(std::filesystem::path(FileIn(dir.path(), file)).parent_path());
        const std::string_view name(file);
        const std::string content = name.ends_with("e.ini") ? "[ODBC Options]\nSQL_ATTR_QUERY_TIMEOUT=44\n"
                                    : name.ends_with(".ini") ? fill(kHandlerSettings)
                                                             : std::string(file);
        ASSERT_TRUE(test::WriteFileBytes(FileIn(dir.path(), file), content));
    }
    ASSERT_TRUE(os::SetEnv("KS_SETUP_TEST_SOURCE", FileIn(dir.path(), "src")));
    reg::ScopedStore store(std::make_shared<reg::MemoryStore>());
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(FileIn(dir.path(), "cwd"));
    RecordedProgress progress;
    std::ostringstream log;
    const std::string line = c.command_line ? fill(c.command_line) : TwentyDefinitions() + " -D X=1";
    const int exit_code = RunSetup(FileIn(dir.path(), "bin") + separator, line, progress, log);
    std::filesystem::current_path(previous);
    EXPECT_EQ(exit_code, c.exit_code) << log.str();
    EXPECT_EQ(exit_code == 0, log.str().empty()) << log.str();
    for (const char* file : c.files_after) {
        EXPECT_TRUE(std::filesystem::exists(FileIn(dir.path(), file))) << file << "\n" << log.str();
    }
    for (const char* file : c.files_not_after) {
        EXPECT_FALSE(std::filesystem::exists(FileIn(dir.path(), file))) << file;
    }
    std::shared_ptr<reg::Store> active = reg::ActiveStore();
    for (const RegistryValue& value : c.values) {
        const reg::ResultOf<reg::Value> read = active->QueryValue(reg::Hive::kLocalMachine, value.key, value.name);
        ASSERT_TRUE(read.ok()) << value.name << ": " << read.message;
        if (value.text) {
            EXPECT_EQ(read.value.AsString(), fill(value.text)) << value.name;
        } else {
            EXPECT_EQ(read.value.AsDword(), value.number) << value.name;
        }
    }
    for (std::string_view key : c.keys_not_made) {
        EXPECT_TRUE(active->KeyExists(reg::Hive::kLocalMachine, key).not_found()) << key;
    }
    if (!c.command_line) {
        EXPECT_EQ(progress.shown, "step 3000;");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupRun, ::testing::ValuesIn(kSetupCases),
                         [](const ::testing::TestParamInfo<SetupCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace ks::setup
