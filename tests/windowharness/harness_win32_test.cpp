// The harness on real windows: a message box found and answered from the
// driver thread, a forgotten box cancelled instead of hanging the test, a
// wait that ends unmet failing with what it awaited, the tree dump of a
// window with children, the clipped-text check finding exactly the labels
// that do not fit, and the run's desktop started by none of its test
// programs.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/windows/capture.h"
#include "tests/support/windows/clipped.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/dump.h"
#include "tests/support/windows/references.h"

namespace ks::test {
namespace {

constexpr int kBoxText = 0xFFFF;  // the static of a message box's text

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int id, int x, int y, int w,
           int h) {
    HWND child = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return child;
}

// A process of the machine: its id, its program's file name and its
// parent's id.
struct RunningProcess {
    DWORD id = 0;
    std::string program;
    DWORD parent = 0;
};

std::vector<RunningProcess> RunningProcesses() {
    std::vector<RunningProcess> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return processes;
    }
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        processes.push_back({entry.th32ProcessID, entry.szExeFile, entry.th32ParentProcessID});
    }
    CloseHandle(snapshot);
    return processes;
}

// When a process was created; zero when it cannot be asked.
FILETIME CreatedAt(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return FILETIME{};
    }
    return created;
}

// Wine's desktop process inherits the standard error of the program that
// started it and lives while any program uses the desktop: started from a
// test program, it kept CTest's output pipe open, and CTest waiting for
// that program, while other test programs ran. scripts/with-wine holds the
// desktop for the whole run with wine_desktop_keeper, started before the
// tests, so the desktop's process is older than every test program. (Its
// parent's id proves nothing: Wine gives the ids of ended processes out
// again, and the process that started the desktop may be long gone.)
TEST(WindowHarness, TheRunsDesktopIsHeldByItsKeeperNotStartedByThisProgram) {
    DWORD desktop = 0;
    GetWindowThreadProcessId(GetDesktopWindow(), &desktop);
    const std::vector<RunningProcess> processes = RunningProcesses();
    const auto owner = std::find_if(processes.begin(), processes.end(),
                                    [&](const RunningProcess& p) { return p.id == desktop; });
    ASSERT_NE(owner, processes.end()) << "no process " << desktop << " owns the desktop window";
    HANDLE owner_process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, desktop);
    ASSERT_NE(owner_process, nullptr) << owner->program;
    const FILETIME desktop_created = CreatedAt(owner_process);
    CloseHandle(owner_process);
    const FILETIME this_created = CreatedAt(GetCurrentProcess());
    ASSERT_NE(desktop_created.dwHighDateTime | desktop_created.dwLowDateTime, 0u);
    EXPECT_LT(CompareFileTime(&desktop_created, &this_created), 0)
        << "the desktop's process " << owner->program << " started after this program";
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [](const RunningProcess& p) {
        return _stricmp(p.program.c_str(), "wine_desktop_keeper.exe") == 0;
    })) << "no wine_desktop_keeper.exe holds the desktop: a run without scripts/with-wine?";
}

TEST(WindowHarness, TheDriverFindsAMessageBoxReadsItAndAnswersIt) {
    TestWindow owner("box owner");
    int answer = 0;
    std::string text;
    RunWithDriver([&] { answer = MessageBoxA(owner.get(), "Is it there?", "Question", MB_YESNO); },
                  [&] {
                      HWND box = WaitForWindow(DialogOwnedBy(owner.get()));
                      ASSERT_NE(box, nullptr);
                      text = TextOf(GetDlgItem(box, kBoxText));
                      Click(GetDlgItem(box, IDNO));
                  });
    EXPECT_EQ(text, "Is it there?");
    EXPECT_EQ(answer, IDNO);
}

TEST(WindowHarness, ABoxTheDriverNeverAnswersIsCancelledAfterTheBound) {
    TestWindow owner("forgotten box owner");
    int answer = 0;
    RunWithDriver(
        [&] { answer = MessageBoxA(owner.get(), "Nobody answers", "Forgotten", MB_OKCANCEL); },
        [] {}, std::chrono::milliseconds(200));
    EXPECT_EQ(answer, IDCANCEL);
}

// A window that never comes and one that never goes fail the test once
// their bound passes, naming what was awaited.
TEST(WindowHarness, AWaitThatEndsUnmetFailsNamingWhatItAwaited) {
    TestWindow owner("waiting owner");
    WindowQuery never = DialogOwnedBy(owner.get());
    never.title = "Never shown";
    HWND found = owner.get();
    EXPECT_NONFATAL_FAILURE(
        found = WaitForWindow(never, std::chrono::milliseconds(100)),
        "for a visible window of class \"#32770\" titled \"Never shown\" owned by window");
    EXPECT_EQ(found, nullptr);
    bool closed = true;
    EXPECT_NONFATAL_FAILURE(closed = WaitClosed(owner.get(), std::chrono::milliseconds(100)),
                            "titled \"waiting owner\": it is still there");
    EXPECT_FALSE(closed);
}

TEST(WindowHarness, TheDumpShowsTheTreeAndTheCheckFindsTheClippedLabels) {
    TestWindow window("harness window", 320, 200, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
    HWND frame = Child(window.get(), "BUTTON", "Group", BS_GROUPBOX, 10, 8, 8, 290, 140);
    Child(window.get(), "STATIC", "Fits well", SS_LEFT, 11, 20, 30, 120, 16);
    Child(window.get(), "STATIC", "A label far too long for its place", SS_LEFTNOWORDWRAP, 12, 20,
          50, 60, 16);
    Child(window.get(), "BUTTON", "OK", BS_PUSHBUTTON | WS_TABSTOP, IDOK, 20, 80, 75, 23);
    Child(window.get(), "BUTTON", "Remember this choice forever", BS_AUTOCHECKBOX | WS_TABSTOP, 13,
          20, 110, 80, 20);
    HWND hidden =
        Child(window.get(), "EDIT", "secret", ES_PASSWORD | WS_BORDER, 14, 150, 80, 100, 20);
    ShowWindow(hidden, SW_HIDE);
    EnableWindow(frame, FALSE);
    std::vector<std::string> clipped;
    RunWithDriver(
        [&] {
            MSG msg;
            while (clipped.empty() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
                DispatchMessageA(&msg);
            }
        },
        [&] {
            EXPECT_TRUE(MatchesGolden(DumpWindowTree(window.get()), "windowharness", "window"));
            EXPECT_TRUE(WindowMatchesReference(window.get(), "windowharness", "window"));
            auto found = ClippedTexts(window.get());
            found.emplace_back("end");
            clipped = found;
            PostMessageA(window.get(), WM_NULL, 0, 0);
        });
    ASSERT_EQ(clipped.size(), 3u);
    EXPECT_EQ(clipped[0].rfind("#12 \"A label far too long for its place\" needs ", 0), 0u)
        << clipped[0];
    EXPECT_EQ(clipped[1].rfind("#13 \"Remember this choice forever\" needs ", 0), 0u) << clipped[1];
}

}  // namespace
}  // namespace ks::test
