// The file list, the file browser and drag tracking on real folders and
// windows: entries sorted by kind and name with their kinds and images, a
// new path superseding a listing under way, the notifications of double
// clicks and drags, the browser keeping tree and list in step, and the drag
// protocol between windows under the cursor.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/gui/files/directorytree.h"
#include "lib/gui/files/dragtrack.h"
#include "lib/gui/files/filebrowser.h"
#include "lib/gui/window/notification.h"
#include "tests/support/windows/driver.h"
#include "tests/uiparts/folders.h"
#include "tests/uiparts/notifications.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

using namespace std::chrono_literals;

// Runs the file list, the file browser and drag tracking on real windows and temporary folders,
// and reads the results back from the inner list view, from window properties and from the notices
// a parent window recorded. Setting a path only starts a listing, so the tests pump messages with
// PumpUntil before they trust the items. Clicks and drags are sent as the list view's
// notifications to its parent control, and each case clears the recorded notices first so that the
// codes belong to that case alone. The drag tests move the real cursor, because the window under
// it decides who is asked.
struct ListFixture {
    ListFixture() : list(KSC(KSCCreateFileListS, 8)(parent.get(), 1)) {
        MoveWindow(list, 0, 0, 500, 300, TRUE);
        // The control and its list view are two windows: paths, capture and the drag property
        // belong to list, items and images to view.
        view = reinterpret_cast<HWND>(SendMessageA(list, ks::gui::kGetListView, 0, 0));
        parent.TextFields(ks::gui::kListOpened, 0, 1);
        parent.TextFields(ks::gui::kFileOpened, 0, 1);
        parent.TextFields(ks::gui::kFileDragging, 0, 1);
    }
    ~ListFixture() { DestroyWindow(list); }
    // The answer 1 means the path was accepted, not that its entries are there; callers pump until
    // the items match.
    void SetPath(const char* path) const { EXPECT_EQ(KSC(KSCSetFileListPathS, 8)(list, path), 1); }
    // Must stay declared before list: members are initialised in this order, and creating the list
    // already needs parent.get().
    NotifiedParent parent;
    HWND list;
    HWND view = nullptr;
};

struct ItemShown {
    std::string kind;
    int image;
};

// Two queries are needed because the image belongs to the item itself and the kind is the text of
// column 1. An item that cannot be read leaves the image at 0.
ItemShown ShownAs(HWND view, int index) {
    char kind[64] = "";
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    SendMessageA(view, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA sub{};
    sub.iSubItem = 1;
    sub.pszText = kind;
    sub.cchTextMax = sizeof kind;
    SendMessageA(view, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
    return {kind, item.iImage};
}

TEST(UipartsFileList, ShowsFoldersThenFilesByNameWithoutCaseWithTheirKindsAndImages) {
    Started started;
    Folders folders;
    ListFixture f;
    ASSERT_NE(f.view, nullptr);
    f.SetPath(folders.Root().c_str());
    // Folders also makes a hidden folder and a gamma\inner; neither is expected here, so the
    // comparison also checks that hidden and deeper entries stay out.
    const std::vector<std::string> sorted{"Alpha\\", "beta\\", "gamma\\", "A.txt", "b.txt", "c.TXT"};
    ASSERT_TRUE(PumpUntil([&] { return ListViewItems(f.view) == sorted; })) << ::testing::PrintToString(ListViewItems(f.view));
    EXPECT_EQ(ShownAs(f.view, 0).kind, "Folder");
    EXPECT_EQ(ShownAs(f.view, 0).image, 4);
    // Index 5 is c.TXT, the last of three folders and three files, so an extension in capitals
    // changes neither kind nor image.
    EXPECT_EQ(ShownAs(f.view, 5).kind, "File");
    EXPECT_EQ(ShownAs(f.view, 5).image, 5);
    // Eight images give the indexes 0 to 7, so 4 for folders and 5 for files exist in both the
    // small and the large list.
    EXPECT_EQ(ImageList_GetImageCount(ListView_GetImageList(f.view, LVSIL_SMALL)), 8);
    EXPECT_EQ(ImageList_GetImageCount(ListView_GetImageList(f.view, LVSIL_NORMAL)), 8);

    // No path: the drives first, the connections last.
    os::ScopedTempDirectory windir("windir");
    ASSERT_TRUE(WriteFileBytes(windir.File("kestrum.ini"), "[files]\nConnect=TCPIP;Host=127.0.0.1\n"));
    // Declared after windir and so destroyed before it: the variable stops naming the folder
    // before the folder object goes.
    os::ScopedEnv profile("KESTRUM_WINDIR", windir.path());
    f.SetPath(nullptr);
    // The connections entry comes last, so once it is at the back the drives are in front of it.
    // The check for an empty list protects back() while the old items are being replaced.
    ASSERT_TRUE(PumpUntil([&] {
        const auto items = ListViewItems(f.view);
        return !items.empty() && items.back() == "KESTRUM Connections";
    }));
    EXPECT_EQ(ShownAs(f.view, 0).kind, "Harddisk");
    // The drive letter differs between machines, so it is cut off: "C:\" leaves ":\". The kind
    // checked above needs the first drive listed to be a hard disk.
    EXPECT_EQ(ListViewItems(f.view).front().substr(1), ":\\");
}

TEST(UipartsFileList, ANewPathSupersedesTheListingUnderWay) {
    Started started;
    os::ScopedTempDirectory crowded("crowded");
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(WriteFileBytes(crowded.File("file" + std::to_string(i)), ""));
    }
    Folders folders;
    ListFixture f;
    // The first listing's entries wait in messages the list takes only
    // after it has been given the second path.
    f.SetPath((crowded.path() + "\\").c_str());
    f.SetPath((folders.Root() + "gamma\\").c_str());
    const std::vector<std::string> gamma{"inner\\", "g.txt"};
    ASSERT_TRUE(PumpUntil([&] { return ListViewItems(f.view) == gamma; }));
    // The predicate is never true, so this pumps for the full 300 ms. The wait before it ends as
    // soon as the items match, which could be just ahead of a stray entry from the first folder.
    PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(ListViewItems(f.view), gamma) << "nothing of the superseded listing arrives";
}

TEST(UipartsFileList, DoubleClicksAndDragsAreToldToTheParent) {
    Started started;
    Folders folders;
    ListFixture f;
    f.SetPath(folders.Root().c_str());
    ASSERT_TRUE(PumpUntil([&] { return ListViewItems(f.view).size() == 6; }));
    // One row per gesture: the item, what is done to it, the parent's answer to kFileDragging, the
    // codes expected and whether a drag is then running. A folder is never offered for dragging,
    // even with answer 1; a file is offered both times but dragged only when the answer is 1.
    const struct {
        const char* item;
        void (*act)(HWND, int);
        LRESULT answer;
        std::vector<int> codes;
        bool dragging;
    } cases[] = {
        {"beta\\", DoubleClick, 0, {ks::gui::kListOpened}, false},
        {"b.txt", DoubleClick, 0, {ks::gui::kFileOpened}, false},
        {"beta\\", BeginDragOf, 1, {}, false},
        {"b.txt", BeginDragOf, 0, {ks::gui::kFileDragging}, false},
        {"b.txt", BeginDragOf, 1, {ks::gui::kFileDragging}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.act == DoubleClick ? " double-clicked" : " dragged"));
        f.parent.Clear();
        f.parent.Answer(ks::gui::kFileDragging, c.answer);
        c.act(f.view, IndexOf(f.view, c.item));
        EXPECT_EQ(f.parent.Codes(), c.codes);
        // The folder drag expects no notice at all, and back() on an empty record would be
        // undefined.
        if (!c.codes.empty()) {
            EXPECT_EQ(f.parent.noted().back().texts, std::vector<std::string>{c.item});
        }
        // The property KSCDragData on the source window marks a running drag; the other drag tests
        // look for the same one.
        EXPECT_EQ(GetPropA(f.list, "KSCDragData") != nullptr, c.dragging);
        if (c.dragging) {
            EXPECT_EQ(GetCapture(), f.list);
            SendMessageA(f.list, WM_LBUTTONUP, 0, 0);
            EXPECT_EQ(GetPropA(f.list, "KSCDragData"), nullptr) << "the release ends the drag";
            EXPECT_EQ(GetCapture(), nullptr);
        }
    }
}

TEST(UipartsFileList, ItsContextMenuSwitchesTheView) {
    Started started;
    ListFixture f;
    bool shown = false;
    // The menu runs its own loop inside this SendMessage, which returns only once the menu is
    // gone. The second function therefore works from the driver thread: it waits for a window of
    // class #32768, the system's class for menus, and posts the key that picks an entry.
    RunWithDriver([&] { SendMessageA(f.list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.view), MAKELPARAM(150, 150)); },
                  [&] {
                      WindowQuery query;
                      query.class_name = "#32768";
                      HWND popup = WaitForWindow(query);
                      shown = popup != nullptr;
                      if (shown) {
                          PostMessageA(popup, WM_CHAR, 'd', 0);
                      }
                  });
    EXPECT_TRUE(shown);
    // The mask leaves only the view bits of the style, so other list view styles do not disturb
    // the comparison.
    EXPECT_EQ(GetWindowLongA(f.view, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
}

// What a list view answers when a drag asks it: yes for its own kind.
std::vector<LRESULT> DragAnswers(HWND view) {
    std::vector<LRESULT> answers;
    // The answers come out in pairs, kind 1 before kind 2, for asking, dropping and ticking in
    // that order: six values in all.
    for (const int code : {ks::gui::kDragAsk, ks::gui::kDropAsk, ks::gui::kDragTick}) {
        for (const std::intptr_t kind : {1, 2}) {
            answers.push_back(ks::gui::Notify(view, nullptr, code, kind));
        }
    }
    return answers;
}

TEST(UipartsFileList, ItsListViewTakesDragsOfTheFileListsKindAndTheBrowsersListOnlyTheBrowsers) {
    Started started;
    ListFixture f;
    // Read in pairs: asked 0, 1, dropped 0, 1, ticked 0, 0. The file list's view takes kind 2
    // only, the browser's view below kind 1 only, and a tick is answered with 0 by both.
    EXPECT_EQ(DragAnswers(f.view), (std::vector<LRESULT>{0, 1, 0, 1, 0, 0}));
    NotifiedParent parent;
    HWND browser = KSC(KSCCreateFileBrowserS, 4)(parent.get());
    EXPECT_EQ(DragAnswers(ListViewIn(browser)), (std::vector<LRESULT>{1, 0, 1, 0, 0, 0}));
    DestroyWindow(browser);
}

TEST(UipartsFileBrowser, KeepsTreeAndListInStepAndReportsTheChosenFile) {
    Started started;
    Folders folders;
    NotifiedParent parent;
    parent.TextFields(ks::gui::kFileChosen, 0, 2);
    parent.TextFields(ks::gui::kBrowserDragging, 0, 2);
    HWND browser = KSC(KSCCreateFileBrowserS, 4)(parent.get());
    ASSERT_NE(browser, nullptr);
    MoveWindow(browser, 0, 0, 600, 400, TRUE);
    EXPECT_EQ(SendMessageA(browser, ks::gui::kSetRoot, 0, reinterpret_cast<LPARAM>(folders.Root().c_str())), 1);
    HWND view = ListViewIn(browser);
    // The caption checked below is the text of the list control around the view, not of the view
    // or the browser.
    HWND list = GetParent(view);
    ASSERT_TRUE(PumpUntil([&] { return ListViewItems(view).size() == 6; })) << ::testing::PrintToString(ListViewItems(view));
    EXPECT_EQ(TextOf(list), " Contents of ''");
    DoubleClick(view, IndexOf(view, "gamma\\"));
    const std::vector<std::string> gamma{"inner\\", "g.txt"};
    ASSERT_TRUE(PumpUntil([&] { return ListViewItems(view) == gamma; })) << ::testing::PrintToString(ListViewItems(view));
    // The caption names the folder relative to the root, so it was empty at the root itself, while
    // the notice for a chosen file carries the full folder path and the name as two texts.
    EXPECT_EQ(TextOf(list), " Contents of 'gamma\\'");
    DoubleClick(view, IndexOf(view, "g.txt"));
    // The record has not been cleared since the browser was made, so a single code also shows that
    // setting the root and opening a folder told the parent nothing.
    ASSERT_EQ(parent.Codes(), std::vector<int>{ks::gui::kFileChosen});
    EXPECT_EQ(parent.noted().back().texts, (std::vector<std::string>{folders.Root() + "gamma\\", "g.txt"}));
    // A drag the parent refuses never starts; one it allows does.
    for (const LRESULT answer : {0, 1}) {
        parent.Clear();
        parent.Answer(ks::gui::kBrowserDragging, answer);
        BeginDragOf(view, IndexOf(view, "g.txt"));
        EXPECT_EQ(parent.Codes(), std::vector<int>{ks::gui::kBrowserDragging});
        EXPECT_EQ(GetPropA(browser, "KSCDragData") != nullptr, answer != 0);
        EXPECT_EQ(GetPropA(list, "KSCDragData"), nullptr) << "the list leaves the drag to the browser";
        if (answer != 0) {
            // The browser holds the drag, so the release goes to it and not to the list.
            SendMessageA(browser, WM_LBUTTONUP, 0, 0);
        }
    }
    DestroyWindow(browser);
}

// A window at a place of the screen that records what it is told.
struct Placed {
    Placed(int x, int y, LRESULT answer) : window(200, 150) {
        MoveWindow(window.get(), x, y, 200, 150, TRUE);
        window.Answer(ks::gui::kDragAsk, answer);
        window.Answer(ks::gui::kDropAsk, answer);
    }
    // Moves the real cursor to the middle of the window, in screen coordinates: a window from
    // 100,100 to 300,250 is pointed at in 200,175.
    void PointAt() const {
        RECT r{};
        GetWindowRect(window.get(), &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    NotifiedParent window;
};

TEST(UipartsDragTracking, WindowsUnderTheCursorAreAskedAndTheSourceLearnsTheOutcome) {
    Started started;
    // The three windows lie side by side with gaps, at x 100 to 300, 400 to 600 and 700 to 900,
    // and the dragger below them, so a point belongs to one of them at most.
    Placed taker(100, 100, 1), refuser(400, 100, 0), outcome(700, 100, 0);
    TestWindow dragger("dragger", 100, 100);
    MoveWindow(dragger.get(), 100, 400, 100, 100, TRUE);
    int data = 42;
    for (const bool over_taker : {true, false}) {
        SCOPED_TRACE(over_taker ? "released over the taker" : "released over the refuser");
        for (Placed* p : {&taker, &refuser, &outcome}) {
            p->window.Clear();
        }
        // The first field is the window told the outcome; the 7 comes back as the first value of
        // the notice to the window asked.
        KSCDRAGINFO info{outcome.window.get(), 7, reinterpret_cast<std::intptr_t>(&data), nullptr, nullptr, 5, 10};
        ASSERT_EQ(KSC(KSCBeginDragS, 8)(dragger.get(), &info), 1);
        EXPECT_EQ(GetCapture(), dragger.get());
        taker.PointAt();
        POINT at{};
        GetCursorPos(&at);
        // Another window lying on top would receive the questions instead, so the test stops here
        // rather than fail later in confusing ways.
        ASSERT_EQ(WindowFromPoint(at), taker.window.get()) << at.x << "," << at.y;
        // The message carries the position 0,0, yet the taker is asked: the target comes from the
        // cursor, so PointAt has to run first.
        SendMessageA(dragger.get(), WM_MOUSEMOVE, 0, 0);
        auto has = [](const std::vector<int>& codes, int code) {
            return std::find(codes.begin(), codes.end(), code) != codes.end();
        };
        // Ticks come from a timer and need the message loop, unlike the question and the entry
        // that the sent move brings about directly.
        EXPECT_TRUE(PumpUntil([&] { return has(taker.window.Codes(), ks::gui::kDragTick); })) << "ticks of the timer";
        (over_taker ? taker : refuser).PointAt();
        SendMessageA(dragger.get(), WM_MOUSEMOVE, 0, 0);
        SendMessageA(dragger.get(), WM_LBUTTONUP, 0, 0);
        // The pointer's own moves may ask again: the order is what counts.
        const std::vector<int> taker_codes = taker.window.Codes();
        ASSERT_GE(taker_codes.size(), 3u);
        EXPECT_EQ(std::vector<int>(taker_codes.begin(), taker_codes.begin() + 2),
                  (std::vector<int>{ks::gui::kDragAsk, ks::gui::kDragEntered}));
        EXPECT_EQ(taker.window.noted()[1].source, taker.window.get()) << "704 names the taker itself";
        EXPECT_EQ(taker.window.noted()[0].first, 7) << "data 1";
        // Released over the taker, the drop question is the last thing it hears; released
        // elsewhere, it is not asked to drop.
        EXPECT_EQ(taker_codes.back() == ks::gui::kDropAsk, over_taker);
        const std::vector<int> refuser_codes = refuser.window.Codes();
        EXPECT_EQ(refuser_codes.empty(), over_taker);
        if (!over_taker) {
            EXPECT_EQ(refuser_codes.front(), ks::gui::kDragAsk);
            // Refusing the drag does not spare a window the second question: it is asked again at
            // the release, and its 0 there makes the outcome kDropRefused.
            EXPECT_EQ(refuser_codes.back(), ks::gui::kDropAsk);
            EXPECT_FALSE(has(refuser_codes, ks::gui::kDragEntered)) << "a refuser is never entered";
        }
        ASSERT_EQ(outcome.window.Codes(),
                  std::vector<int>{over_taker ? ks::gui::kDropTaken : ks::gui::kDropRefused});
        EXPECT_EQ(outcome.window.noted()[0].source, (over_taker ? taker : refuser).window.get());
        EXPECT_EQ(GetPropA(dragger.get(), "KSCDragData"), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        // Counted after the release, so a timer still running would raise the number during the 50
        // ms of pumping.
        const std::size_t ticks = taker.window.Codes().size();
        PumpUntil([] { return false; }, 50ms);
        EXPECT_EQ(taker.window.Codes().size(), ticks) << "the timer ends with the drag";
    }
    // A window that goes during its drag takes the drag with it.
    HWND going = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    KSCDRAGINFO info{outcome.window.get(), 7, 0, nullptr, nullptr, 5, 10};
    outcome.window.Clear();
    ASSERT_EQ(KSC(KSCBeginDragS, 8)(going, &info), 1);
    DestroyWindow(going);
    EXPECT_EQ(GetCapture(), nullptr);
    PumpUntil([] { return false; }, 50ms);
    // The outcome window hears neither taken nor refused when the source is destroyed in the
    // middle of a drag.
    EXPECT_TRUE(outcome.window.Codes().empty());
}

}  // namespace
}  // namespace ks::test
