// The directory tree on real directories: folders listed on first
// expansion, sorted, without files and hidden folders, listed once until
// "Refresh"; the paths a selection reports; a child chosen before its
// listing brings it; a new root or the tree's end while listings run; a
// root too long to list; and the select-directory dialog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/gui/files/directorytree.h"
#include "tests/support/scratch_files.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"
#include "tests/uiparts/folders.h"
#include "tests/uiparts/notifications.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

namespace fs = std::filesystem;

// The directory tree is a window around a real tree view. Its own messages, such as the one that
// sets the root, go to the outer window, while items are read and expanded through this inner one.
HWND ViewOf(HWND tree) { return FindWindowExA(tree, nullptr, WC_TREEVIEWA, nullptr); }

// Looks only at the direct children of the given item and compares the whole text, so a folder
// needs its trailing backslash. Null means "not there", or not there yet, which lets callers wait
// on it while a listing runs.
HTREEITEM Find(HWND view, HTREEITEM from, const std::string& text) {
    for (HTREEITEM item = TreeView_GetChild(view, from); item != nullptr; item = TreeView_GetNextSibling(view, item)) {
        char buffer[300] = "";
        TVITEMA tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = buffer;
        tv.cchTextMax = sizeof buffer;
        TreeView_GetItem(view, &tv);
        if (text == buffer) {
            return item;
        }
    }
    return nullptr;
}

// 1 means the item shows a button to expand it, 0 that it does not. The flag is separate from the
// items really inserted, so a folder can show a button before it has been listed.
int ChildrenFlag(HWND view, HTREEITEM item) {
    TVITEMA tv{};
    tv.mask = TVIF_CHILDREN;
    tv.hItem = item;
    TreeView_GetItem(view, &tv);
    return tv.cChildren;
}

struct TreeFixture {
    // The tree is created as a child of the parent, so the parent has to be declared, and thus
    // made, before it.
    TreeFixture() : tree(KSC(KSCCreateDirectoryTreeS, 8)(parent.get(), 1)) {
        MoveWindow(tree, 0, 0, 300, 300, TRUE);
        // Makes the parent note three texts with each selection: the display, directory and
        // listing paths, in that order.
        parent.TextFields(ks::gui::kTreeSelected, 1, 3);
    }
    // Runs before the members are destroyed, so the tree goes while the parent that receives its
    // notifications still exists.
    ~TreeFixture() { DestroyWindow(tree); }
    // Returns as soon as the root is accepted. The folders arrive later through the message loop,
    // so a test waits with Shows before it looks for them.
    void SetRoot(const std::string& root) const {
        EXPECT_EQ(SendMessageA(tree, ks::gui::kSetRoot, 0, reinterpret_cast<LPARAM>(root.c_str())), 1);
    }
    // Pumps messages until the whole tree equals the list or the time is up. Each level is
    // indented by two spaces: "  gamma\" lies under the root and "    inner\" under gamma. An
    // extra entry fails as well as a missing one.
    bool Shows(const std::vector<std::string>& items) const {
        return PumpUntil([&] { return TreeItems(view()) == items; });
    }
    HWND view() const { return ViewOf(tree); }
    HTREEITEM Root() const { return TreeView_GetRoot(view()); }
    NotifiedParent parent;
    HWND tree;
};

TEST(UipartsDirectoryTree, ListsFoldersOnceSortedAndAFolderWithoutFoldersLosesItsButton) {
    Started started;
    Folders folders;
    TreeFixture f;
    f.SetRoot(folders.Root());
    ASSERT_TRUE(f.Shows({folders.Root(), "  Alpha\\", "  beta\\", "  gamma\\"})) << ::testing::PrintToString(TreeItems(f.view()));
    HWND view = f.view();
    const HTREEITEM beta = Find(view, f.Root(), "beta\\");
    EXPECT_EQ(ChildrenFlag(view, beta), 1) << "a folder shows a button until it is listed";
    TreeView_Expand(view, beta, TVE_EXPAND);
    // Whether a folder has folders inside is known only after its listing, so the flag drops from
    // 1 to 0 some time after the expansion.
    EXPECT_TRUE(PumpUntil([&] { return ChildrenFlag(view, beta) == 0; })) << "no folders inside: no button";

    const HTREEITEM gamma = Find(view, f.Root(), "gamma\\");
    TreeView_Expand(view, gamma, TVE_EXPAND);
    ASSERT_TRUE(f.Shows({folders.Root(), "  Alpha\\", "  beta\\", "  gamma\\", "    inner\\"}));
    // Made behind the tree's back, after gamma was listed. Only a new listing can bring it in.
    fs::create_directory(folders.dir.File("gamma\\later"));
    TreeView_Expand(view, gamma, TVE_COLLAPSE);
    TreeView_Expand(view, gamma, TVE_EXPAND);
    // The condition is never true, so this just pumps messages for 200 ms. Without it the check
    // below could pass merely because an unwanted second listing had not arrived yet.
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(TreeItems(view), (std::vector<std::string>{folders.Root(), "  Alpha\\", "  beta\\", "  gamma\\",
                                                         "    inner\\"}))
        << "a second expansion lists nothing again";
    // The command carries no item, so "Refresh" works on the selected one.
    TreeView_SelectItem(view, gamma);
    SendMessageA(f.tree, WM_COMMAND, ks::gui::kRefreshCommand, 0);
    EXPECT_TRUE(f.Shows({folders.Root(), "  Alpha\\", "  beta\\", "  gamma\\", "    inner\\", "    later\\"}))
        << ::testing::PrintToString(TreeItems(view));
    EXPECT_NE(TreeView_GetItemState(view, gamma, TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << "refreshed and still open";
}

// Right-clicks `item` and, in the pop-up menu that comes, types `key`
// (VK_ESCAPE: leaves it).
bool RightClickAndChoose(HWND tree, HWND view, HTREEITEM item, WPARAM key) {
    // TVM_GETITEMRECT takes the item's handle in the first bytes of the rectangle that it then
    // overwrites with the result. TRUE in the call below asks for the rectangle of the text alone,
    // so its centre lies on the label.
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = item;
    SendMessageA(view, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(view, &at);
    // The notification sent below carries no position, so the cursor is put on the item first.
    SetCursorPos(at.x, at.y);
    bool shown = false;
    // The open menu holds the first function until it closes, so the second one has to find the
    // menu and type into it meanwhile.
    RunWithDriver(
        [&] {
            NMHDR click{view, 0, static_cast<UINT>(NM_RCLICK)};
            SendMessageA(tree, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
        },
        [&] {
            WindowQuery query;
            // The window class that the system uses for pop-up menus.
            query.class_name = "#32768";
            HWND popup = WaitForWindow(query);
            shown = popup != nullptr;
            if (shown) {
                // A menu picks an entry by its letter from WM_CHAR, while Escape is handled as a
                // key press.
                PostMessageA(popup, key == VK_ESCAPE ? WM_KEYDOWN : WM_CHAR, key, 0);
            }
        });
    return shown;
}

TEST(UipartsDirectoryTree, RefreshInTheItemsMenuListsItAgain) {
    Started started;
    Folders folders;
    TreeFixture f;
    f.SetRoot(folders.Root());
    ASSERT_TRUE(f.Shows({folders.Root(), "  Alpha\\", "  beta\\", "  gamma\\"}));
    HWND view = f.view();
    const HTREEITEM gamma = Find(view, f.Root(), "gamma\\");
    TreeView_Expand(view, gamma, TVE_EXPAND);
    ASSERT_TRUE(f.Shows({folders.Root(), "  Alpha\\", "  beta\\", "  gamma\\", "    inner\\"}));
    fs::create_directory(folders.dir.File("gamma\\later"));
    // The item is both selected and right-clicked, so the menu and the command mean the same
    // folder.
    TreeView_SelectItem(view, gamma);
    EXPECT_TRUE(RightClickAndChoose(f.tree, view, gamma, 'r')) << "the menu came";
    EXPECT_TRUE(f.Shows({folders.Root(), "  Alpha\\", "  beta\\", "  gamma\\", "    inner\\", "    later\\"}))
        << ::testing::PrintToString(TreeItems(view));
    // Left with Escape this time: it shows that choosing an entry did not stop the menu from
    // opening again.
    EXPECT_TRUE(RightClickAndChoose(f.tree, view, gamma, VK_ESCAPE)) << "and comes again";
}

TEST(UipartsDirectoryTree, ASelectionReportsTheDisplayDirectoryAndListingPaths) {
    Started started;
    Folders folders;
    os::ScopedTempDirectory windir("windir");
    // The section name becomes the connection's entry: [files] is shown as "//files/" under the
    // connections.
    ASSERT_TRUE(WriteFileBytes(windir.File("kestrum.ini"), "[files]\nConnect=TCPIP;Host=127.0.0.1\n"));
    // Set before the trees are made, so that they find the file above instead of the machine's own
    // settings.
    os::ScopedEnv profile("KESTRUM_WINDIR", windir.path());
    TreeFixture f;
    f.SetRoot(folders.Root());
    ASSERT_TRUE(f.Shows({folders.Root(), "  Alpha\\", "  beta\\", "  gamma\\"}));
    HWND view = f.view();
    const HTREEITEM gamma = Find(view, f.Root(), "gamma\\");
    TreeView_Expand(view, gamma, TVE_EXPAND);
    ASSERT_TRUE(PumpUntil([&] { return Find(view, gamma, "inner\\") != nullptr; }));
    // The drives' root with the connections entry.
    TreeFixture drives;
    drives.SetRoot("");
    HWND drive_view = drives.view();
    ASSERT_TRUE(PumpUntil([&] { return Find(drive_view, drives.Root(), "KESTRUM Connections") != nullptr; }));
    EXPECT_EQ(TreeItems(drive_view).front(), "Local Computer");
    const HTREEITEM connections = Find(drive_view, drives.Root(), "KESTRUM Connections");
    TreeView_Expand(drive_view, connections, TVE_EXPAND);
    ASSERT_TRUE(PumpUntil([&] { return Find(drive_view, connections, "//files/") != nullptr; }));

    const struct {
        const char* name;
        const TreeFixture& fixture;
        HTREEITEM item;
        // For inner, the display and listing paths are relative to the root, "gamma\inner\", while
        // the directory path has the root in front. The connections entry shows that display and
        // listing may differ.
        std::vector<std::string> paths;  // display, directory, listing
    } cases[] = {
        {"folder", f, gamma, {"gamma\\", folders.Root() + "gamma\\", "gamma\\"}},
        {"folder in folder", f, Find(view, gamma, "inner\\"),
         {"gamma\\inner\\", folders.Root() + "gamma\\inner\\", "gamma\\inner\\"}},
        {"root", f, f.Root(), {"", folders.Root(), ""}},
        {"connections", drives, connections, {"KESTRUM Connections", "", "CONNECTIONS"}},
        {"a connection", drives, Find(drive_view, connections, "//files/"), {"//files/", "//files/", "//files/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.item, nullptr);
        // Emptied first, so that the last notification read below must come from this selection.
        const_cast<NotifiedParent&>(c.fixture.parent).Clear();
        TreeView_SelectItem(c.fixture.view(), c.item);
        // Nothing is pumped after the selection, so the parent must have been told before
        // TreeView_SelectItem returned.
        ASSERT_FALSE(c.fixture.parent.noted().empty());
        const Noted& n = c.fixture.parent.noted().back();
        EXPECT_EQ(n.code, ks::gui::kTreeSelected);
        EXPECT_EQ(n.source, c.fixture.tree);
        EXPECT_EQ(reinterpret_cast<HTREEITEM>(n.first), c.item);
        EXPECT_EQ(n.texts, c.paths);
    }
}

TEST(UipartsDirectoryTree, AListingThatFailsShowsItsMessagesAndLeavesTheItemWithoutChildren) {
    Started started;
    os::ScopedTempDirectory windir("windir");
    // Nothing is expected to listen on port 1 of the local machine, so expanding this connection
    // fails.
    ASSERT_TRUE(WriteFileBytes(windir.File("kestrum.ini"), "[DOWN]\nConnect='Protocol=TCP;Host=127.0.0.1;Port=1'\n"));
    os::ScopedEnv profile("KESTRUM_WINDIR", windir.path());
    TreeFixture f;
    f.SetRoot("");
    HWND view = f.view();
    HTREEITEM connections = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (connections = Find(view, f.Root(), "KESTRUM Connections")) != nullptr; }));
    TreeView_Expand(view, connections, TVE_EXPAND);
    HTREEITEM down = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (down = Find(view, connections, "//DOWN/")) != nullptr; }));
    TreeView_Expand(view, down, TVE_EXPAND);
    WindowQuery box;
    box.class_name = "#32770";
    // The listing runs apart from the expansion, so its message box comes up later and is searched
    // for by class and title while messages are pumped.
    box.title = "KESTRUM - Message";
    HWND shown = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (shown = FindWindowNow(box)) != nullptr; })) << "the listing's messages";
    // 0xFFFF is the id of the text in a message box. Searching backwards from position 0 can only
    // match at the start, so this is a test for the prefix.
    EXPECT_EQ(TextOf(GetDlgItem(shown, 0xFFFF)).rfind("Error: ", 0), 0u) << TextOf(GetDlgItem(shown, 0xFFFF));
    PostMessageA(shown, WM_COMMAND, IDCANCEL, 0);
    // Both must hold: the box is gone, and the connection has lost its button as an empty folder
    // would.
    EXPECT_TRUE(PumpUntil([&] { return FindWindowNow(box) == nullptr && ChildrenFlag(view, down) == 0; }));
}

TEST(UipartsDirectoryTree, AChildAskedForBeforeItsListingIsSelectedWhenItArrives) {
    Started started;
    Folders folders;
    TreeFixture f;
    f.SetRoot(folders.Root());
    // Called without pumping after the root is set, so the child is not in the tree yet. The
    // answer is 1 all the same: the wish is kept until the listing brings the child.
    EXPECT_EQ(KSC(KSCSelectDirectoryTreeChildS, 12)(f.tree, f.Root(), "gamma\\"), 1);
    EXPECT_TRUE(PumpUntil([&] { return f.parent.noted().back().texts.at(0) == "gamma\\"; }));
    EXPECT_EQ(TreeView_GetSelection(f.view()), Find(f.view(), f.Root(), "gamma\\"));
    // A child already there is selected at once.
    EXPECT_EQ(KSC(KSCSelectDirectoryTreeChildS, 12)(f.tree, f.Root(), "beta\\"), 1);
    // Read without pumping, so this selection did not wait for a listing.
    EXPECT_EQ(f.parent.noted().back().texts.at(0), "beta\\");
}

TEST(UipartsDirectoryTree, ANewRootOrTheTreesEndWhileListingsRunLeavesOnlyTheNewRootsEntries) {
    os::ScopedTempDirectory crowded("crowded");
    // So many folders that the listing is likely to be still under way when the root changes or
    // the tree is destroyed.
    for (int i = 0; i < 300; ++i) {
        fs::create_directory(crowded.File("folder" + std::to_string(i)));
    }
    Started started;
    Folders folders;
    TreeFixture f;
    f.SetRoot(crowded.path() + "\\");
    f.SetRoot(folders.Root());  // the first listing still runs
    ASSERT_TRUE(f.Shows({folders.Root(), "  Alpha\\", "  beta\\", "  gamma\\"}));
    // Gives entries of the former root 300 ms to turn up before the count below: the new root and
    // its three folders.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(TreeItems(f.view()).size(), 4u) << "nothing of the former root arrives late";
    // The tree ends while its listing runs: its entries go nowhere.
    HWND ending = KSC(KSCCreateDirectoryTreeS, 8)(f.parent.get(), 0);
    // The path is a temporary that lasts only until the send returns, while the listing goes on
    // after that.
    SendMessageA(ending, ks::gui::kSetRoot, 0, reinterpret_cast<LPARAM>((crowded.path() + "\\").c_str()));
    DestroyWindow(ending);
    // Lets whatever the running listing still sends arrive after its window is gone. There is
    // nothing to compare: the test passes if this does no harm.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
}

TEST(UipartsDirectoryTree, ARootTooLongToListHasNoChildren) {
    Started started;
    TreeFixture f;
    // 604 characters in all, far beyond the 260 of MAX_PATH.
    const std::string root = "C:\\" + std::string(600, 'd') + "\\";
    f.SetRoot(root);
    // The root loses its button as an empty folder does, so the tree does not wait for a listing
    // that cannot come.
    EXPECT_TRUE(PumpUntil([&] { return ChildrenFlag(f.view(), f.Root()) == 0; }));
    EXPECT_EQ(TreeItems(f.view()).size(), 1u);
}

// For tests that look at the result themselves. The given function acts as the user while the
// dialog is open, and the room is the size of the path buffer, terminator included.
DialogRun SelectDirectory(HWND owner, const char* title, const std::string& initial,
                          const std::function<void(HWND dialog)>& user, int room = 512) {
    return RunSelectionDialog(KSC(KSCSelectDirectoryS, 8), owner, title, initial, user, room);
}

// Control 3001 is the dialog's directory tree, and the real tree view lies inside it. Control
// 4001, used below, is the field with the path.
HWND DialogTree(HWND dialog) { return ViewOf(GetDlgItem(dialog, 3001)); }

TEST(UipartsSelectDirectory, OkGivesTheChosenOrTypedPathAndCancelLeavesTheBufferAlone) {
    Started started;
    Folders folders;
    TestWindow owner("owner", 200, 100);
    // Each case gives the title passed, the title expected, what the user does, the result and the
    // path left in the buffer. A null or blank title becomes "Directory".
    const std::vector<SelectionCase> cases = {
        {"a folder chosen", nullptr, "Directory",
         [&](HWND dialog) {
             HWND view = DialogTree(dialog);
             HTREEITEM beta = nullptr;
             ASSERT_TRUE(WaitUntil([&] { return (beta = Find(view, TreeView_GetRoot(view), "beta\\")) != nullptr; }));
             SendMessageA(view, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(beta));
             // Choosing a folder writes its full path into the field before the send returns.
             EXPECT_EQ(TextOf(GetDlgItem(dialog, 4001)), folders.Root() + "beta\\");
             Click(GetDlgItem(dialog, IDOK));
         },
         1, folders.Root() + "beta\\"},
        {"typed after choosing", "   ", "Directory",
         [&](HWND dialog) {
             HWND view = DialogTree(dialog);
             SendMessageA(view, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(TreeView_GetRoot(view)));
             // Typed over the path that the selection wrote: OK takes what stands in the field,
             // not the selected folder.
             SetText(GetDlgItem(dialog, 4001), "D:\\typed\\");
             Click(GetDlgItem(dialog, IDOK));
         },
         1, "D:\\typed\\"},
        {"cancelled", "Pick one", "Pick one",
         [&](HWND dialog) {
             SetText(GetDlgItem(dialog, 4001), "D:\\not taken\\");
             Click(GetDlgItem(dialog, IDCANCEL));
         },
         0, std::string(511, '#')},
    };
    ExpectSelections(KSC(KSCSelectDirectoryS, 8), owner.get(), folders.Root(), cases, 512);
}

TEST(UipartsSelectDirectory, APathLongerThanTheBufferIsRefusedNotCut) {
    Started started;
    TestWindow owner("owner", 200, 100);
    std::string refusal;
    // A buffer of 8 holds 7 characters and the terminator, while the path typed below has 15.
    const DialogRun run = SelectDirectory(
        owner.get(), nullptr, "Q:\\nowhere\\",
        [&](HWND dialog) {
            SetText(GetDlgItem(dialog, 4001), "C:\\twelve\\chars");
            Click(GetDlgItem(dialog, IDOK));
            HWND box = WaitForWindow(DialogOwnedBy(dialog));
            ASSERT_NE(box, nullptr);
            refusal = TextOf(GetDlgItem(box, 0xFFFF));
            Click(GetDlgItem(box, IDOK));
            // Waits until the refusal is closed, so that the dialog is usable again before it is
            // checked and cancelled.
            ASSERT_TRUE(WaitUntil([&] { return FindWindowNow(DialogOwnedBy(dialog)) == nullptr; }));
            EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays for a shorter path";
            Click(GetDlgItem(dialog, IDCANCEL));
        },
        8);
    EXPECT_EQ(run.result, 0);
    // The buffer still holds its filling of 7 marks, so not even the start of the refused path was
    // written.
    EXPECT_EQ(run.path, "#######");
    EXPECT_EQ(refusal, "The path has 15 characters; there is room for 7.");
}

TEST(UipartsSelectDirectory, LooksAsReviewed) {
    Started started;
    TestWindow owner("owner", 200, 100);
    SelectDirectory(owner.get(), nullptr, "Q:\\nowhere\\", [&](HWND dialog) {
        HWND view = DialogTree(dialog);
        // The root shows a button until its listing has ended. Waiting for the flag to drop keeps
        // the picture compared below from depending on timing.
        ASSERT_TRUE(WaitUntil([&] {
            TVITEMA tv{};
            tv.mask = TVIF_CHILDREN;
            tv.hItem = TreeView_GetRoot(view);
            SendMessageA(view, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
            return tv.cChildren == 0;
        }));
        ExpectWindowMatches(dialog, "uiparts", "select-directory");
        Click(GetDlgItem(dialog, IDCANCEL));
    });
}

}  // namespace
}  // namespace ks::test
