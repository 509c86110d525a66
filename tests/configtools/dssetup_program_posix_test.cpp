// The built DSSETUP run on the step-file cases, copied beside each case's
// "TLM.INI", writing the machine hive file that KESTRUM_REGISTRY_MACHINE
// names; the hive is read back through the file-backed registry.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/registry/registry.h"
#include "tests/configtools/setup_cases.h"
#include "tests/support/scratch_files.h"

namespace ks::setup {
namespace {

// Runs `program` in `cwd` with the blank-separated words of `line` as its
// arguments (so that it joins them back into the same line) and its
// standard error in `log`; the exit code, -1 when it did not end normally.
int RunProgram(const std::string& program, const std::string& line, const std::string& cwd,
               const std::string& log) {
    std::vector<std::string> words;
    std::istringstream split(line);
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int error = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (error < 0 || dup2(error, 2) < 0 || chdir(cwd.c_str()) != 0) {
            _exit(127);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SetupProgram : public ::testing::TestWithParam<test::SetupCase> {};

TEST_P(SetupProgram, StepsOfTheStepFile) {
    std::shared_ptr<reg::Store> files = reg::MakeSystemStore();
    std::unique_ptr<os::ScopedEnv> hive;
    test::SetupWay way;
    way.run = [&](const std::string& program_directory, const std::string& line, const std::string& cwd) {
        const std::string program = program_directory + "DSSETUP";
        std::filesystem::copy_file(KS_DSSETUP, program, std::filesystem::copy_options::overwrite_existing);
        // The earlier run's setting restored first, so that it cannot undo
        // this one's.
        hive.reset();
        hive = std::make_unique<os::ScopedEnv>("KESTRUM_REGISTRY_MACHINE", program_directory + "machine.reg");
        const std::string log = program_directory + "stderr.txt";
        test::SetupRunResult result{RunProgram(program, line, cwd, log), {}};
        result.log = ks::test::ReadFileBytes(log);
        return result;
    };
    way.value = [&](std::string_view key, std::string_view name) -> std::optional<reg::Value> {
        reg::ResultOf<reg::Value> read = files->QueryValue(reg::Hive::kLocalMachine, key, name);
        return read.ok() ? std::optional<reg::Value>(read.value) : std::nullopt;
    };
    way.key_exists = [&](std::string_view key) { return files->KeyExists(reg::Hive::kLocalMachine, key).ok(); };
    test::CheckSetupCase(GetParam(), way);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupProgram, ::testing::ValuesIn(test::kSetupCases), test::CaseName);

}  // namespace
}  // namespace ks::setup
