// The built defwiz32 program on a machine where the work data source's
// driver is not registered: it shows why and ends with a code that says it
// did not start.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/repostore/driver_registration.h"
#include "tests/support/windows/driver.h"

namespace {

using namespace ks::test;

struct Closing {
    DWORD process;
    int closed;
};

// Closes every dialog (the message boxes) of the process with Cancel; how
// many there were.
int CancelDialogsOf(DWORD process) {
    Closing closing{process, 0};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* c = reinterpret_cast<Closing*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == c->process && IsWindowVisible(window) && ClassOf(window) == "#32770") {
                PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
                ++c->closed;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&closing));
    return closing.closed;
}

TEST(DefwizProgram, AFailedStartIsShownAndEndsWithExitCodeOne) {
    // The program goes through the system's driver manager, where our own
    // driver is not registered in the tests.
    std::string command = "\"" + repostore::ProgramDirectory() + "defwiz32.exe\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << command;
    int shown = 0;
    const bool ended = WaitUntil(
        [&] {
            shown += CancelDialogsOf(process.dwProcessId);
            return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
        },
        30s);
    if (!ended) {
        TerminateProcess(process.hProcess, 99);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_TRUE(ended);
    EXPECT_GT(shown, 0) << "the reason was not shown";
    EXPECT_EQ(code, 1u);
}

}  // namespace
