// The select-file dialog: a file chosen in its browser or typed, Cancel,
// directory and name joined with one separator, its layout as it is
// resized, drags refused; and the "..." button of a combo box opening it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "lib/gui/controls/combobox.h"
#include "lib/gui/files/filebrowser.h"
#include "lib/gui/window/notification.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"
#include "tests/uiparts/folders.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// Control ids inside the dialog: the browser, and below it the edit field that holds the path OK
// hands back.
constexpr int kBrowserId = 5000;
constexpr int kFileField = 4000;

// Runs the dialog with `initial` as its starting text while `user` plays the person in front of
// it. Each `user` here finishes by clicking OK or Cancel. The default room of 1024 bytes holds
// 1023 characters and the terminator.
DialogRun SelectFile(HWND owner, const char* title, const std::string& initial,
                     const std::function<void(HWND dialog)>& user, int room = 1024) {
    return RunSelectionDialog(KSC(KSCSelectFileS, 8), owner, title, initial, user, room);
}

// The list view may not be there yet when the dialog appears, so it is polled for. A timeout is
// recorded as a failure but does not stop the caller, which then gets null.
HWND FilesOf(HWND dialog) {
    HWND view = nullptr;
    // The assignment inside the condition keeps the handle of the last poll, so no second lookup
    // is needed.
    EXPECT_TRUE(WaitUntil([&] { return (view = ListViewIn(GetDlgItem(dialog, kBrowserId))) != nullptr; }));
    return view;
}

// What the browser tells the dialog when a file is chosen.
void Chosen(HWND dialog, const char* directory, const char* name) {
    // Sends the browser's own notification without touching the disk, so a test can hand over
    // directories and names that no folder has.
    ks::gui::Notify(dialog, GetDlgItem(dialog, kBrowserId), ks::gui::kFileChosen, ks::gui::Field(directory),
                    ks::gui::Field(name));
}

// Besides the result and the buffer, the rows check the title: null and blank both give "Select
// File", while "Open which?" is shown as it is. The cancelled row expects 1023 '#', the filling of
// a 1024-byte buffer that nobody wrote to.
TEST(UipartsSelectFile, OkGivesTheChosenOrTypedFileAndCancelLeavesTheBufferAlone) {
    Started started;
    Folders folders;
    TestWindow owner("owner", 200, 100);
    const std::vector<SelectionCase> cases = {
        {"double-clicked", nullptr, "Select File",
         [&](HWND dialog) {
             HWND view = FilesOf(dialog);
             // The list fills after it appears. Looking up b.txt before all six entries are in
             // could miss it.
             ASSERT_TRUE(WaitUntil([&] { return ListViewItems(view).size() == 6; }));
             DoubleClick(view, IndexOf(view, "b.txt"));
             // A double-click only fills the field; the dialog stays open and OK still has to be
             // clicked.
             EXPECT_EQ(TextOf(GetDlgItem(dialog, kFileField)), folders.Root() + "b.txt");
             Click(GetDlgItem(dialog, IDOK));
         },
         1, folders.Root() + "b.txt"},
        {"typed", "  ", "Select File",
         [&](HWND dialog) {
             SetText(GetDlgItem(dialog, kFileField), "D:\\typed.txt");
             Click(GetDlgItem(dialog, IDOK));
         },
         1, "D:\\typed.txt"},
        {"cancelled", "Open which?", "Open which?",
         [&](HWND dialog) {
             // A typed text followed by Cancel shows that the field's content does not reach the
             // caller's buffer.
             SetText(GetDlgItem(dialog, kFileField), "D:\\not taken");
             Click(GetDlgItem(dialog, IDCANCEL));
         },
         0, std::string(1023, '#')},
    };
    ExpectSelections(KSC(KSCSelectFileS, 8), owner.get(), folders.Root(), cases, 1024);
}

TEST(UipartsSelectFile, DirectoryAndNameAreJoinedWithOneSeparator) {
    Started started;
    TestWindow owner("owner", 200, 100);
    // A separator is added only where one is needed: "C:\data" gets a backslash, a closing
    // backslash or forward slash is left as the single separator, and an empty directory gives the
    // bare name with none in front.
    const struct {
        const char* directory;
        const char* name;
        std::string field;
    } cases[] = {
        {"C:\\data\\", "a.dat", "C:\\data\\a.dat"},
        {"C:\\data", "a.dat", "C:\\data\\a.dat"},
        {"//files/", "a.dat", "//files/a.dat"},
        {"", "a.dat", "a.dat"},
    };
    SelectFile(owner.get(), nullptr, "Q:\\nowhere\\", [&](HWND dialog) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.directory);
            Chosen(dialog, c.directory, c.name);
            EXPECT_EQ(TextOf(GetDlgItem(dialog, kFileField)), c.field);
        }
        // A joined path too long for the field's 1023 characters is refused.
        // (told from a thread of its own: the telling waits on the box)
        const std::string directory = "C:\\" + std::string(1020, 'd') + "\\";
        // The directory is 3 + 1020 + 1 = 1024 characters, and the name makes it 1029. The thread
        // borrows `directory` by reference, so it has to be joined before that string goes away.
        std::thread telling([&] { Chosen(dialog, directory.c_str(), "a.dat"); });
        HWND box = WaitForWindow(DialogOwnedBy(dialog));
        // This must not become an ASSERT: returning here would destroy a thread that is still
        // joinable, which ends the whole program.
        EXPECT_NE(box, nullptr);
        Click(GetDlgItem(box, IDOK));
        // The notification returns once the box is dismissed, so joining before the click above
        // would wait forever.
        telling.join();
        ASSERT_TRUE(WaitUntil([&] { return FindWindowNow(DialogOwnedBy(dialog)) == nullptr; }));
        // "a.dat" is what the last row of the table left in the field. A new row at the end
        // changes the text expected here.
        EXPECT_EQ(TextOf(GetDlgItem(dialog, kFileField)), "a.dat") << "the field keeps what it had";
        Click(GetDlgItem(dialog, IDCANCEL));
    });
}

TEST(UipartsSelectFile, ResizingKeepsTheButtonsBottomLeftAndGivesTheBrowserTheRest) {
    Started started;
    TestWindow owner("owner", 200, 100);
    SelectFile(owner.get(), nullptr, "Q:\\nowhere\\", [&](HWND dialog) {
        // Sizes are taken before the first resize, because the buttons, the label's width and the
        // field's height must survive both sizes unchanged.
        const Box ok = BoxInParent(GetDlgItem(dialog, IDOK));
        const Box label = BoxInParent(GetDlgItem(dialog, 3000));
        const Box field = BoxInParent(GetDlgItem(dialog, kFileField));
        for (const SIZE size : {SIZE{700, 500}, SIZE{400, 300}}) {
            SetWindowPos(dialog, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
            Settle(dialog);
            RECT client{};
            GetClientRect(dialog, &client);
            // Worked out from the client area, since the size given to SetWindowPos includes the
            // frame. The rows are stacked upwards from the bottom edge with gaps of 10 pixels.
            const int top = client.bottom - ok.height - 10;
            const int row = top - field.height - 10;
            EXPECT_EQ(BoxInParent(GetDlgItem(dialog, IDOK)), (Box{10, top, ok.width, ok.height}));
            EXPECT_EQ(BoxInParent(GetDlgItem(dialog, IDCANCEL)), (Box{20 + ok.width, top, ok.width, ok.height}));
            EXPECT_EQ(BoxInParent(GetDlgItem(dialog, 3000)), (Box{10, row, label.width, field.height}));
            // The field starts where the label ends and stops 10 pixels short of the right edge:
            // 10 + label + (right - 20 - label) = right - 10.
            EXPECT_EQ(BoxInParent(GetDlgItem(dialog, kFileField)),
                      (Box{10 + label.width, row, client.right - 20 - label.width, field.height}));
            // From 10 down to row - 10, which makes the height row - 20.
            EXPECT_EQ(BoxInParent(GetDlgItem(dialog, kBrowserId)), (Box{10, 10, client.right - 20, row - 20}));
        }
        Click(GetDlgItem(dialog, IDCANCEL));
    });
}

TEST(UipartsSelectFile, ADragStartedInTheBrowserIsRefused) {
    Started started;
    Folders folders;
    TestWindow owner("owner", 200, 100);
    SelectFile(owner.get(), nullptr, folders.Root(), [&](HWND dialog) {
        HWND view = FilesOf(dialog);
        ASSERT_TRUE(WaitUntil([&] { return ListViewItems(view).size() == 6; }));
        BeginDragOf(view, IndexOf(view, "b.txt"));
        HWND browser = GetDlgItem(dialog, kBrowserId);
        // An accepted drag would be expected to leave its data in this property of the browser;
        // after a refusal there is none.
        EXPECT_EQ(GetPropA(browser, "KSCDragData"), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        Click(GetDlgItem(dialog, IDCANCEL));
    });
}

TEST(UipartsSelectFile, LooksAsReviewed) {
    Started started;
    TestWindow owner("owner", 200, 100);
    SelectFile(owner.get(), nullptr, "Q:\\nowhere\\", [&](HWND dialog) {
        // The picture is compared only after the list view exists; a dialog caught earlier would
        // lack it.
        HWND view = FilesOf(dialog);
        Settle(view);
        ExpectWindowMatches(dialog, "uiparts", "select-file");
        Click(GetDlgItem(dialog, IDCANCEL));
    });
}

TEST(UipartsComboBox, TheDotsButtonOpensSelectFileAndOkFillsTheField) {
    Started started;
    TestWindow host("combo host", 320, 240, WS_POPUP | WS_VISIBLE);
    HWND combo = CreateWindowExA(0, KSC_COMBOBOX_CLASS, "", WS_CHILD | WS_VISIBLE | 1, 10, 10, 200, 24, host.get(),
                                 nullptr, nullptr, nullptr);
    // The combo box is a window of its own with a button and an edit field as children, and the
    // test reaches both through it.
    HWND button = FindWindowExA(combo, nullptr, "Button", nullptr);
    HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
    SetWindowTextA(combo, "kept");
    const struct {
        const char* name;
        int button;
        std::string field;
    } cases[] = {{"cancelled", IDCANCEL, "kept"}, {"taken", IDOK, "C:\\picked.dat"}};
    // Both rows use the same combo box, so their order counts: the cancelled row must come first,
    // while the field still says "kept".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sends what the button would send when clicked. The call returns after the dialog has
        // closed, so the second function has to work the dialog meanwhile.
        RunWithDriver([&] { SendMessageA(combo, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button)); },
                      [&] {
                          HWND dialog = WaitForWindow(DialogOwnedBy(host.get()));
                          ASSERT_NE(dialog, nullptr);
                          EXPECT_EQ(TextOf(dialog), "Select File");
                          SetText(GetDlgItem(dialog, kFileField), "C:\\picked.dat");
                          Click(GetDlgItem(dialog, c.button));
                      });
        EXPECT_EQ(TextOf(edit), c.field);
        // GetFocus sees only the calling thread's focus, so this is asked here and not in the
        // driver's function.
        EXPECT_EQ(GetFocus(), edit);
    }
    DestroyWindow(combo);
}

}  // namespace
}  // namespace ks::test
