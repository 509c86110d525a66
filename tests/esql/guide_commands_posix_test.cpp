// The commands docs/embedded-sql.md and README.md give for compiling and
// running an example, run as written from a directory laid out like the
// source tree (its runtime, samples and build/linux/bin), with the
// machine's own ODBC driver registration: the example prints its expected
// output, twice in a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

// The lines of the indented blocks of a Markdown text that begin with one
// of `starts`, continuation lines (after a trailing backslash) joined.
std::vector<std::string> BlockCommands(const std::string& markdown,
                                       const std::vector<std::string_view>& starts) {
    std::vector<std::string> commands;
    std::string pending;
    size_t at = 0;
    while (at < markdown.size()) {
        size_t end = markdown.find('\n', at);
        if (end == std::string::npos) {
            end = markdown.size();
        }
        std::string_view line(markdown.data() + at, end - at);
        at = end + 1;
        if (!line.starts_with("    ")) {
            pending.clear();
            continue;
        }
        line.remove_prefix(line.find_first_not_of(' '));
        const bool continues = line.ends_with("\\");
        if (continues) {
            line.remove_suffix(1);
            line = line.substr(0, line.find_last_not_of(' ') + 1);
        }
        if (!pending.empty()) {
            pending += " ";
        }
        pending += line;
        if (continues) {
            continue;
        }
        for (std::string_view start : starts) {
            if (pending.starts_with(start)) {
                commands.push_back(pending);
            }
        }
        pending.clear();
    }
    return commands;
}

// The texts between backticks that begin with `start`.
std::vector<std::string> InlineCommands(const std::string& markdown, std::string_view start) {
    std::vector<std::string> commands;
    for (size_t open = markdown.find('`'); open != std::string::npos;) {
        const size_t close = markdown.find('`', open + 1);
        if (close == std::string::npos) {
            break;
        }
        std::string text = markdown.substr(open + 1, close - open - 1);
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (text.starts_with(start)) {
            commands.push_back(text);
        }
        open = markdown.find('`', close + 1);
    }
    return commands;
}

class GuideCommandsTest : public ::testing::Test {
  protected:
    GuideCommandsTest() : dir_("ksesqlguide") {
        namespace fs = std::filesystem;
        const fs::path root(dir_.File(""));
        fs::create_directories(root / "build" / "linux");
        fs::create_directory_symlink(KS_SOURCE_DIR "/runtime", root / "runtime");
        fs::create_directory_symlink(KS_SOURCE_DIR "/samples", root / "samples");
        fs::create_directory_symlink(KS_ESQL_LIBRARY_DIR, root / "build" / "linux" / "bin");
    }

    // Runs the command in the tree's copy with the machine's own ODBC
    // registration; its exit status, its output in `output`.
    int Run(const std::string& command, std::string& output) {
        const std::string file = dir_.File("command.out");
        std::string environment = "env -u ODBCSYSINI -u ODBCINI";
#if defined(__SANITIZE_ADDRESS__)
        // The sanitized run time in an unsanitized program.
        environment += " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0";
#endif
        const std::string line = "cd '" + dir_.File("") + "' && " + environment + " sh -c '" +
                                 Quoted(command) + "' > '" + file + "' 2>&1";
        const int status = std::system(line.c_str());
        output = ks::test::ReadFileBytes(file);
        return status;
    }

    static std::string Quoted(const std::string& text) {
        std::string quoted;
        for (char c : text) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted;
    }

  private:
    ks::os::ScopedTempDirectory dir_;
};

TEST_F(GuideCommandsTest, CompileAndRunTheExampleAsWritten) {
    const std::string guide = ks::test::ReadFileBytes(KS_SOURCE_DIR "/docs/embedded-sql.md");
    const std::vector<std::string> commands = BlockCommands(guide, {"cobc ", "ESQL_CONNECT="});
    ASSERT_EQ(commands.size(), 2u) << guide;
    std::string output;
    ASSERT_EQ(Run(commands[0], output), 0) << commands[0] << "\n" << output;
    const std::string expected =
        ks::test::ReadFileBytes(KS_SOURCE_DIR "/samples/esql/EXCURSOR.expected");
    for (int pass = 1; pass <= 2; ++pass) {
        EXPECT_EQ(Run(commands[1], output), 0) << commands[1] << "\n" << output;
        EXPECT_EQ(output, expected) << commands[1] << ", run " << pass;
    }
}

// README.md's Embedded SQL section gives the guide's commands, each on
// one line: the build (run by hand), the compile and the run above.
TEST_F(GuideCommandsTest, ReadmeGivesTheGuidesCommands) {
    const std::string readme = ks::test::ReadFileBytes(KS_SOURCE_DIR "/README.md");
    const size_t start = readme.find("\n## Embedded SQL\n");
    ASSERT_NE(start, std::string::npos);
    const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
    const std::string guide = ks::test::ReadFileBytes(KS_SOURCE_DIR "/docs/embedded-sql.md");
    for (std::string_view start_word : {"cmake ", "cobc ", "ESQL_CONNECT="}) {
        const std::vector<std::string> given = InlineCommands(section, start_word);
        EXPECT_FALSE(given.empty()) << start_word;
        EXPECT_EQ(given, BlockCommands(guide, {start_word}));
    }
}

}  // namespace
