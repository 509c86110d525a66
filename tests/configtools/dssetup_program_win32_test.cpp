// The built DSSETUP.exe run on the step-file cases, copied beside each case's
// "TLM.INI", writing the system's registry; what it wrote is read back with
// "reg query", as an administrator would look.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <filesystem>
#include <string>

#include "lib/base/registry/registry.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/configtools/setup_cases.h"
#include "tests/support/scratch_files.h"
#include "tests/support/windows/reg_query.h"

namespace ks::setup {
namespace {

constexpr std::string_view kProductKey = "SOFTWARE\\KESTRUM\\Tallowmere";

// Adds why a run gave no exit code of its own to its log, so that a failed
// case tells a program that did not start or end from one that failed.
void NoteInLog(const std::string& log, const std::string& reason) {
    HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string line = "[test] " + reason + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

// Runs `command_line` in `cwd` with its standard output and error in `log`;
// the exit code, -1 when it could not start or did not end within 30
// seconds (the log then says which).
int RunProgram(std::string command_line, const std::string& cwd, const std::string& log) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE error = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = error;
    start.hStdError = error;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        cwd.c_str(), &start, &process);
    const DWORD start_error = GetLastError();
    CloseHandle(error);
    if (!started) {
        NoteInLog(log, "could not start (error " + std::to_string(start_error) + "): " + command_line);
        return -1;
    }
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
        NoteInLog(log, "did not end within 30 seconds: " + command_line);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

class SetupProgram : public ::testing::TestWithParam<test::SetupCase> {};

TEST_P(SetupProgram, StepsOfTheStepFileUnderTheSystemRegistry) {
    std::shared_ptr<reg::Store> system = reg::MakeSystemStore();
    system->DeleteKey(reg::Hive::kLocalMachine, kProductKey);
    const os::ScopedTempDirectory scratch("ksreg");
    // Each key queried once.
    using Values = std::optional<std::vector<ks::test::ShownRegValue>>;
    std::map<std::string, Values, std::less<>> shown;
    auto query = [&](std::string_view key) -> const Values& {
        auto found = shown.find(key);
        if (found == shown.end()) {
            const std::string full = "HKLM\\" + std::string(key);
            found = shown.emplace(std::string(key), ks::test::RegQuery(full, scratch.path())).first;
        }
        return found->second;
    };
    test::SetupWay way;
    way.run = [&](const std::string& program_directory, const std::string& line,
                  const std::string& cwd) {
        const std::string program = program_directory + "DSSETUP.exe";
        // Copied once per case: a second run goes over the first with the
        // same program (and mingw's copy_file refuses to overwrite a file).
        if (!std::filesystem::exists(program)) {
            std::filesystem::copy_file(KS_DSSETUP, program);
        }
        const std::string log = program_directory + "stderr.txt";
        test::SetupRunResult result{RunProgram("\"" + program + "\" " + line, cwd, log), {}};
        result.log = ks::test::ReadFileBytes(log);
        return result;
    };
    way.value = [&](std::string_view key, std::string_view name) -> std::optional<reg::Value> {
        const auto& values = query(key);
        const ks::test::ShownRegValue* value = values ? ks::test::FindShown(*values, name) : nullptr;
        return value != nullptr ? ks::test::AsValue(*value) : std::nullopt;
    };
    way.key_exists = [&](std::string_view key) { return query(key).has_value(); };
    test::CheckSetupCase(GetParam(), way);
    system->DeleteKey(reg::Hive::kLocalMachine, kProductKey);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupProgram, ::testing::ValuesIn(test::kSetupCases), test::CaseName);

}  // namespace
}  // namespace ks::setup
