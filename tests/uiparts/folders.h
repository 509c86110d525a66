// Real folders for the tree, file-list and dialog tests, and what a user
// does to a list view: double-clicks and drags, sent as its parent gets them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"
#include "tests/support/windows/driver.h"
#include "toolkit/uiparts.h"

namespace ks::test {

// Alpha, beta, gamma (with inner and g.txt), files b.txt, A.txt, c.TXT,
// and a hidden folder.
struct Folders {
    Folders() {
        for (const char* folder : {"beta", "Alpha", "gamma", "gamma\\inner", ".hidden"}) {
            std::filesystem::create_directories(dir.File(folder));
        }
        SetFileAttributesA(dir.File(".hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
        for (const char* file : {"b.txt", "A.txt", "c.TXT", "gamma\\g.txt"}) {
            EXPECT_TRUE(WriteFileBytes(dir.File(file), "x"));
        }
    }
    std::string Root() const { return dir.path() + "\\"; }
    os::ScopedTempDirectory dir{"folders"};
};

inline int IndexOf(HWND view, const std::string& text) {
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = text.c_str();
    return static_cast<int>(SendMessageA(view, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

// The item selected and double-clicked.
inline void DoubleClick(HWND view, int index) {
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(view, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
    NMHDR click{view, static_cast<UINT_PTR>(GetDlgCtrlID(view)), static_cast<UINT>(NM_DBLCLK)};
    SendMessageA(GetParent(view), WM_NOTIFY, click.idFrom, reinterpret_cast<LPARAM>(&click));
}

// The list view starting to drag the item with the left button.
inline void BeginDragOf(HWND view, int index) {
    NMLISTVIEW drag{};
    drag.hdr = {view, static_cast<UINT_PTR>(GetDlgCtrlID(view)), static_cast<UINT>(LVN_BEGINDRAG)};
    drag.iItem = index;
    SendMessageA(GetParent(view), WM_NOTIFY, drag.hdr.idFrom, reinterpret_cast<LPARAM>(&drag));
}

inline HWND ListViewIn(HWND window) {
    HWND list = FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr);
    for (HWND child = GetWindow(window, GW_CHILD); list == nullptr && child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        list = ListViewIn(child);
    }
    return list;
}

// A selection dialog run on this thread while `user` acts on it from the
// driver thread; the buffer of `room` characters starts full of '#'.
struct DialogRun {
    int result = -1;
    std::string path;
};

inline DialogRun RunSelectionDialog(int(WINAPI* entry)(HWND, PKSCSELECTDIRECTORY), HWND owner, const char* title,
                                    const std::string& initial, const std::function<void(HWND dialog)>& user,
                                    int room) {
    DialogRun run;
    std::vector<char> buffer(static_cast<std::size_t>(room), '#');
    buffer.back() = '\0';
    KSCSELECTDIRECTORY request{title, initial.c_str(), buffer.data(), room};
    RunWithDriver([&] { run.result = entry(owner, &request); },
                  [&] {
                      HWND dialog = WaitForWindow(DialogOwnedBy(owner));
                      ASSERT_NE(dialog, nullptr);
                      user(dialog);
                  });
    run.path = buffer.data();
    return run;
}

// One run of a selection dialog: the caption asked for and the one
// expected, what the user does, and the result and path expected.
struct SelectionCase {
    const char* name;
    const char* title;
    const char* caption;
    std::function<void(HWND)> user;
    int result;
    std::string path;
};

inline void ExpectSelections(int(WINAPI* entry)(HWND, PKSCSELECTDIRECTORY), HWND owner, const std::string& initial,
                             const std::vector<SelectionCase>& cases, int room) {
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string caption;
        const DialogRun run = RunSelectionDialog(
            entry, owner, c.title, initial,
            [&](HWND dialog) {
                caption = TextOf(dialog);
                c.user(dialog);
            },
            room);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.path, c.path);
    }
}

}  // namespace ks::test
