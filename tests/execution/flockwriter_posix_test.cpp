// A GnuCOBOL program that writes a file while SQL updates the same rows,
// run under the `flock` command exactly as docs/sql-over-cobol-files.md
// tells a shop to: the command takes the lock the system's writers take,
// keeps it from the program's start to its end, and no update of either
// side is lost.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/execution/execution_fixture.h"
#include "tests/execution/guidecommand.h"
#include "tests/execution/watchedchild_posix.h"
#include "tests/execution/writerturn.h"

extern char** environ;

namespace ks::test {
namespace {

constexpr FileKind kFlockedFiles{"MicroFocus", 1};
constexpr int kSharedRows = 5;
constexpr int kProgramUpdates = 200;
constexpr int kSqlUpdates = 200;

// The words of the guide's command: its indented line that begins with
// "flock" in the section on writing the files of running programs.
std::vector<std::string> GuideCommand() {
    std::istringstream words(
        GuideCommandLine("### Writing the files of running programs", "flock"));
    std::vector<std::string> command;
    for (std::string word; words >> word;) {
        command.push_back(word);
    }
    return command;
}

// A command run with pipes to its input and from its output; at the end
// its input is closed, which ends the program's wait for a line.
class RunningCommand {
  public:
    explicit RunningCommand(const std::vector<std::string>& words) {
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::vector<char*> argv;
        for (const std::string& word : words) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = fdopen(output[0], "r");
        if (failed != 0) {
            pid_ = -1;
            ADD_FAILURE() << "cannot run " << words[0];
        }
    }
    ~RunningCommand() {
        EndInput();
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (output_ != nullptr) {
            std::fclose(output_);
        }
    }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    // Its output up to and with the line `wanted`, or all of it.
    std::string ReadUntil(const std::string& wanted) {
        std::string text;
        char line[512];
        while (output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr) {
            text += line;
            if (std::string(line) == wanted + "\n") {
                break;
            }
        }
        return text;
    }
    void EndInput() {
        if (input_ >= 0) {
            close(input_);
            input_ = -1;
        }
    }
    // How it ended.
    int Wait() {
        int status = -1;
        if (pid_ > 0) {
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return status;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::FILE* output_ = nullptr;
};

class FlockWriter : public EngineTest {
  protected:
    void SetUp() override {
#if !defined(KS_COBC)
        GTEST_SKIP() << "no GnuCOBOL here";
#else
        if (!KindAvailable(kFlockedFiles)) {
            GTEST_SKIP() << "no GnuCOBOL files in this build";
        }
        Start("", kFlockedFiles);
        std::vector<std::string> rows;
        for (int id = 1; id <= kSharedRows; ++id) {
            rows.push_back("INSERT INTO SHARED VALUES (" + std::to_string(id) + ", 0)");
        }
        Table("CREATE TABLE SHARED (ID DECIMAL(6,0), QTY DECIMAL(6,0), PRIMARY KEY (ID))", rows);
        PDSTABLE_S table =
            DSLoadTableDefinitionS(queue_, handle_, nullptr, 0, "SHARED", DBC_NTS, nullptr, 0);
        ASSERT_NE(table, nullptr) << Dump();
        file_ = table->filename;
        DSFreeTableS(queue_, table);
        program_ = dir_.File("flockwriter");
        const std::string compile = std::string(KS_COBC) + " -x -free -o '" + program_ +
                                    "' '" KS_FLOCKWRITER_SOURCE "' > '" + dir_.File("cobc.out") +
                                    "' 2>&1";
        ASSERT_EQ(std::system(compile.c_str()), 0);
#endif
    }

    std::string file_;
    std::string program_;
    ks::os::ScopedTempDirectory dir_{"ksflockwriter"};
};

TEST_F(FlockWriter, TheGuidesCommandKeepsSqlAndTheProgramFromLosingUpdates) {
    std::vector<std::string> command = GuideCommand();
    ASSERT_GE(command.size(), 3u) << "no flock command in " KS_SQL_OVER_COBOL_FILES_DOC;
    ASSERT_EQ(command.front(), "flock");
    // The guide's data file and program stand for the test's.
    ASSERT_TRUE(command[command.size() - 2].ends_with(".lock")) << command[command.size() - 2];
    command[command.size() - 2] = file_ + ".lock";
    command.back() = program_;
    command.push_back(file_);
    command.push_back(std::to_string(kProgramUpdates));

    // SQL updates the same rows, each statement a writer of its own.
    WatchedChild sql([&](int channel) {
        for (int i = 0; i < kSqlUpdates; ++i) {
            const std::vector<Row> rows = Run("UPDATE SHARED SET QTY = QTY + 1 WHERE ID = " +
                                              std::to_string(i % kSharedRows + 1));
            if (rows != Rows({{"1"}})) {
                const std::string report = ::testing::PrintToString(rows);
                return write(channel, report.data(), report.size()) >= 0 ? 1 : 2;
            }
        }
        return 0;
    });
    RunningCommand writer(command);
    const std::string shown = writer.ReadUntil("DONE");
    ASSERT_TRUE(shown.ends_with("DONE\n")) << shown;
    // The program has written and waits: the command still holds the turn.
    EXPECT_TRUE(WriterTurnHeld(file_));
    writer.EndInput();
    const int ended = writer.Wait();
    EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << EndOf(ended);
    const std::string report = sql.ReadAll();
    const int sql_ended = sql.Wait();
    EXPECT_TRUE(WIFEXITED(sql_ended) && WEXITSTATUS(sql_ended) == 0) << EndOf(sql_ended) << "\n"
                                                                     << report;
    EXPECT_FALSE(WriterTurnHeld(file_));
    EXPECT_EQ(Run("SELECT SUM(QTY) FROM SHARED"),
              Rows({{std::to_string(kProgramUpdates + kSqlUpdates)}}));
}

}  // namespace
}  // namespace ks::test
