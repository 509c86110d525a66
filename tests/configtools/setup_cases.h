// The cases of DSSETUP's step files, run by the tests in process over a
// registry in memory (dssetup_test.cpp) and, on Windows, by the built program
// over the system's registry (dssetup_win32_test.cpp). "{T}" in a step file,
// command line or value stands for the case's directory, "{S}" for the path
// separator; the program directory is "{T}/bin/", the current directory
// "{T}/cwd". A case without command line has twenty-one definitions.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/registry/registry.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/files/windir.h"
#include "tests/support/scratch_files.h"
#include "tools/settings/programs.h"
#include "tools/setup/steps.h"

namespace ks::setup::test {

// Holds a table of setup runs and the one routine that plays a case and checks what it left.
// CheckSetupCase lays out the step file and sources in a temporary directory, fills in the marks
// and calls the run function of the SetupWay it was given. It then reads the registry through the
// same SetupWay, so the checks do not depend on how the program was started. Directories, files
// and the environment variable must be in place before the run. TwentyDefinitions supplies all but
// the last definition of the command line that is refused.
inline std::string TwentyDefinitions() {
    std::string line;
    for (int at = 0; at < 20; ++at) {
        // Gives -DN0=0 to -DN19=19, each with a blank before it; the caller adds one more to reach
        // twenty-one.
        line += " -DN" + std::to_string(at) + "=" + std::to_string(at);
    }
    return line;
}

inline std::string Replaced(std::string text, std::string_view mark, std::string_view by) {
    // The search goes on behind the inserted text, so a replacement that contains the mark is not
    // replaced again and the loop ends. The mark must not be empty, as an empty one is found at
    // every position.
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

// One run of DSSETUP and what it must leave behind.
struct SetupCase {
    const char* what;
    const char* command_line;
    const char* step_file;  // null: no "TLM.INI"
    std::vector<const char*> files_before;
    int exit_code;
    std::vector<const char*> files_after;
    std::vector<const char*> files_not_after;
    std::vector<RegistryValue> values;
    // Shows that a failed or skipped step did not even create its key.
    std::vector<std::string_view> keys_not_made;
    // Run a second time over what the first left, its sources changed in
    // between: the copies then hold the changed sources.
    bool second_run = false;
};

// Has no TargetDir; its case looks in the current directory to see that nothing was copied.
inline constexpr const char* kCopyTwo = "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=a.txt,b.txt\nSourceDir={T}{S}src\n";
// Sets SQL_INTEGER but not SQL_BIT, whose expected 21 is therefore a default written along with
// it. It also holds TLM_LOCK_TIMEOUT and SQL_DATE_FORMAT, which SetupHandlerSettings does not
// keep.
inline constexpr const char* kHandlerSettings =
    "[ODBC Options]\nSQL_ATTR_QUERY_TIMEOUT=25\nTLM_LOCK_TIMEOUT=9\n[Other Options]\n"
    "TLM_DATA_DEFINITIONS={T}{S}defs\n[Micro Focus Language Options]\nSQL_INTEGER=2\nSQL_DATE_FORMAT=3\n";

// Some results are easy to misread. A percent sign takes the rest of the value as the name, so
// %DIR% looks for DIR% and stays as it is when only DIR is defined, giving cwd/%DIR%/a.txt; %dir
// does find DIR. Where a copy fails, a.txt stays copied, b.txt is not copied and the registry step
// leaves no key. With Key=embeddedsql in small letters the run succeeds but its file has no
// effect: the value remains 44, not the 25 of h.ini, and the file-handler key is not made.
inline const SetupCase kSetupCases[] = {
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
     "[Tallowmere]\nCopyFiles=Two\n[Two]\nFiles=a.txt\nSourceDir=\"{T}{S}src;elsewhere\"\nTargetDir={T}{S}out\n",
     {"src/a.txt"}, 0, {"out/a.txt"}, {}, {}, {}},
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
    {"second run over the first", "-D who=me",
     "[Tallowmere]\nCopyFiles=Two\nConfigData=H\nRegistryEntries=V\n[Two]\nFiles=a.txt,b.txt\n"
     "SourceDir={T}{S}src\nTargetDir={T}{S}out\n[H]\nFiles=h.ini\nSourceDir={T}{S}src\nKey=FileHandler\n"
     "[V]\nA=%WHO\n",
     {"src/a.txt", "src/b.txt", "src/h.ini"}, 0, {"out/a.txt", "out/b.txt"}, {"out/h.ini"},
     {{settings::kHandlerKey, "SQL_ATTR_QUERY_TIMEOUT", nullptr, 25}, {kRegistryEntriesKey, "A", "me", 0}}, {}, true},
    {"registry entries", "-D who=me",
     "[Tallowmere]\nRegistryEntries=Any name\n[Any name]\nA=first\nB=%WHO\n", {}, 0, {}, {},
     {{kRegistryEntriesKey, "A", "first", 0}, {kRegistryEntriesKey, "B", "me", 0}}, {}},
};


struct SetupRunResult {
    // Starts at a value that none of the cases expects, so a run that leaves it unset fails.
    int exit_code = -1;
    std::string log;
};

// What a case needs of the way DSSETUP runs: the run itself (program
// directory with its separator, command line, current directory), a value
// of the machine hive, and whether a key of it exists.
struct SetupWay {
    std::function<SetupRunResult(const std::string&, const std::string&, const std::string&)> run;
    // Empty when the value is not there; the checks depend on that to report a missing value.
    std::function<std::optional<reg::Value>(std::string_view key, std::string_view name)> value;
    std::function<bool(std::string_view key)> key_exists;
};

inline std::string FileIn(const std::string& dir, std::string_view relative) {
    // The slashes in the case table work on Windows as well, where a path accepts both separators.
    // An absolute second part would replace dir.
    return (std::filesystem::path(dir) / std::filesystem::path(std::string(relative))).string();
}

inline std::string CaseName(const ::testing::TestParamInfo<SetupCase>& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) {
        // Test names allow only letters, digits and underscores; the texts of the cases must still
        // differ after the change.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

// Lays out the case's files, runs it and checks what it left.
inline void CheckSetupCase(const SetupCase& c, const SetupWay& way) {
    const os::ScopedTempDirectory dir("kssetup");
    const std::string separator(1, os::PathSeparator());
    // With a directory /tmp/k, {T}{S}src becomes /tmp/k/src. Step files, command lines, handler
    // settings and expected registry texts go through it.
    auto fill = [&](std::string_view text) {
        return Replaced(Replaced(std::string(text), "{T}", dir.path()), "{S}", separator);
    };
    std::filesystem::create_directories(FileIn(dir.path(), "bin"));
    std::filesystem::create_directories(FileIn(dir.path(), "cwd"));
    if (c.step_file) {
        ASSERT_TRUE(ks::test::WriteFileBytes(FileIn(dir.path(), "bin/TLM.INI"), fill(c.step_file)));
    }
    for (const char* file : c.files_before) {
        std::filesystem::create_directories(std::filesystem::path(FileIn(dir.path(), file)).parent_path());
        const std::string_view name(file);
        // The order of the tests matters: src/e.ini also ends in .ini and must be caught first. A
        // plain file holds its own path, src/a.txt for instance, so a copy can be told by its
        // content.
        const std::string content = name.ends_with("e.ini") ? "[ODBC Options]\nSQL_ATTR_QUERY_TIMEOUT=44\n"
                                    : name.ends_with(".ini") ? fill(kHandlerSettings)
                                                             : std::string(file);
        ASSERT_TRUE(ks::test::WriteFileBytes(FileIn(dir.path(), file), content));
    }
    // Set for each case, since the directory is new each time and the variable would otherwise
    // still point to an earlier one.
    ASSERT_TRUE(os::SetEnv("KS_SETUP_TEST_SOURCE", FileIn(dir.path(), "src")));
    const std::string line = c.command_line ? fill(c.command_line) : TwentyDefinitions() + " -D X=1";
    // Kept as a function because a second run must repeat exactly the same call.
    const auto run = [&] { return way.run(FileIn(dir.path(), "bin") + separator, line, FileIn(dir.path(), "cwd")); };
    if (c.second_run) {
        const SetupRunResult first = run();
        EXPECT_EQ(first.exit_code, c.exit_code) << first.log;
        // Only the files to be copied are changed; the settings files stay, so the expected
        // registry values are the same after both runs.
        for (const char* file : c.files_before) {
            if (!std::string_view(file).ends_with(".ini")) {
                ASSERT_TRUE(ks::test::WriteFileBytes(FileIn(dir.path(), file), std::string(file) + " changed"));
            }
        }
    }
    const SetupRunResult result = run();
    EXPECT_EQ(result.exit_code, c.exit_code) << result.log;
    if (c.second_run) {
        for (const char* file : c.files_after) {
            const std::string name = std::filesystem::path(file).filename().string();
            // Assumes that a second-run case takes its sources from src: out/a.txt must hold
            // "src/a.txt changed", not the text of the first run.
            EXPECT_EQ(ks::test::ReadFileBytes(FileIn(dir.path(), file)), "src/" + name + " changed") << file;
        }
        // Nothing but the copies is left in their directory.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(FileIn(dir.path(), "out"))) {
            ++entries;
        }
        EXPECT_EQ(entries, c.files_after.size());
    }
    // Works both ways: a successful run must log nothing, and a failed one must say something.
    EXPECT_EQ(result.exit_code == 0, result.log.empty()) << result.log;
    for (const char* file : c.files_after) {
        EXPECT_TRUE(std::filesystem::exists(FileIn(dir.path(), file))) << file << "\n" << result.log;
    }
    for (const char* file : c.files_not_after) {
        EXPECT_FALSE(std::filesystem::exists(FileIn(dir.path(), file))) << file;
    }
    for (const RegistryValue& expected : c.values) {
        const std::optional<reg::Value> read = way.value(expected.key, expected.name);
        // Stops here when the value is missing, because read is dereferenced below.
        ASSERT_TRUE(read) << expected.name;
        if (expected.text) {
            EXPECT_EQ(read->AsString(), fill(expected.text)) << expected.name;
        } else {
            EXPECT_EQ(read->AsDword(), expected.number) << expected.name;
        }
    }
    for (std::string_view key : c.keys_not_made) {
        // A failing run must not go on to later steps: with none.ini missing, the key for registry
        // entries must not exist.
        EXPECT_FALSE(way.key_exists(key)) << key;
    }
}

}  // namespace ks::setup::test
