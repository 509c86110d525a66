// The list, tab, dialog-tab and tree views of containers on real common
// controls: rows, tabs and nodes read back with their texts and image
// indexes as the container changes, the hit tests, the dialog tab's pages,
// and views that detach themselves when they are destroyed.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/windows/driver.h"
#include "tests/uiparts/containerkit.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// System icons are shared: repeated calls return the same handle, so items given the same icon
// here can share one image. They need no destroying.
HICON IconA() { return LoadIcon(nullptr, IDI_APPLICATION); }
HICON IconB() { return LoadIcon(nullptr, IDI_WARNING); }

// The 300 by 200 size matters to the dialog tab test, which computes the expected page area from
// it.
HWND Control(const char* class_name, HWND parent, DWORD style) {
    return CreateWindowExA(0, class_name, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

struct Row {
    std::string text, column1;
    int image;
    bool operator==(const Row&) const = default;
};
void PrintTo(const Row& r, std::ostream* out) { *out << "{" << r.text << ", " << r.column1 << ", " << r.image << "}"; }

// Reads each row back from the control itself, so the result shows what the view really stored. An
// image index of -1 stands for a row without an icon.
std::vector<Row> Rows(HWND list) {
    std::vector<Row> rows;
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
        char text[256] = {}, column1[256] = {};
        LVITEMA entry{};
        entry.mask = LVIF_TEXT | LVIF_IMAGE;
        entry.iItem = row;
        entry.pszText = text;
        entry.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry));
        ListView_GetItemText(list, row, 1, column1, sizeof column1);
        rows.push_back({text, column1, entry.iImage});
    }
    return rows;
}

// Notifications a view received while the toolkit's procedure was under it.
std::vector<UINT> view_codes;
// Notes the code and then passes the message on to the procedure installed before this one, which
// is found by naming Witness itself. Without that step the toolkit would not see its own
// notifications.
LRESULT CALLBACK Witness(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == 0x8000 && l != 0) {
        view_codes.push_back(reinterpret_cast<const NMHDR*>(l)->code);
    }
    return KSC(KSCPrevWindowProcS, 20)(Witness, window, message, w, l);
}

TEST(UipartsContainerViews, AListShowsTextsColumnsAndSharedIconsAndFollowsChanges) {
    TestWindow host("list host", 400, 300);
    HWND list = Control(WC_LISTVIEWA, host.get(), LVS_REPORT);
    for (int column = 0; column < 2; ++column) {
        LVCOLUMNA info{};
        info.mask = LVCF_WIDTH | LVCF_SUBITEM;
        info.cx = 100;
        info.iSubItem = column;
        ListView_InsertColumn(list, column, &info);
    }
    // The items cover the sources of an icon. Alpha and beta share one window icon and so image 0;
    // gamma has none and gets -1; delta has no window icon but answers the icon request, which
    // adds image 1.
    ItemWindow alpha(Named("alpha", IconA())), beta(Named("beta", IconA())), gamma(Named("gamma")), delta(Named("delta")),
        epsilon(Named("epsilon", IconB()));
    alpha.answers.columns = {"10"};
    beta.answers.columns = {"20"};
    delta.answers.asked = IconB();
    TestContainer container;
    for (ItemWindow* item : {&alpha, &beta, &gamma, &delta}) {
        container.Append(item->item());
    }
    EXPECT_EQ(KSC(KSCCreateContainerListS, 4)(list), 1);
    EXPECT_EQ(KSC(KSCCreateContainerListS, 4)(list), 1);  // once
    EXPECT_EQ(container.Attach(list), 1);
    EXPECT_EQ(Rows(list), (std::vector<Row>{{"alpha", "10", 0}, {"beta", "20", 0}, {"gamma", "", -1}, {"delta", "", 1}}));
    EXPECT_EQ(delta.icon_requests, (std::vector<std::pair<WPARAM, int>>{{0, 32}, {0, 16}}))
        << "asked once the window had no icon: large, then small";
    // Rows count from 0, so delta, at container position 4, is in row 3. An item without a row
    // gives -1.
    EXPECT_EQ(KSC(KSCGetContainerListItemIndexS, 8)(list, delta.item()), 3);
    EXPECT_EQ(KSC(KSCGetContainerListItemIndexS, 8)(list, epsilon.item()), -1);

    // The new item's own columns replace the old one's; its icon is the one the
    // list has already (delta's answer).
    container.Send(kReplace, 2, reinterpret_cast<LPARAM>(epsilon.item()));
    // Replacing with null removes the row but keeps the place in the container. Delta therefore
    // moves up to row 2 while its position stays 4, as the next checks show.
    container.Send(kReplace, 3, 0);
    EXPECT_EQ(Rows(list), (std::vector<Row>{{"alpha", "10", 0}, {"epsilon", "", 1}, {"delta", "", 1}}));
    EXPECT_EQ(KSC(KSCSelectItemS, 8)(container.get(), delta.item()), 4);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 2);

    // A double click on the selected row names its container and item...
    NMHDR header{list, 0, static_cast<UINT>(NM_DBLCLK)};
    HWND found_container = nullptr;
    PKSCCONTAINERITEM found_item = nullptr;
    // The header is captured by reference, so changing its code below changes what the next call
    // sees.
    auto selected = [&] {
        return KSC(KSCIsContainerListSelectedS, 24)(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header),
                                                    &found_container, &found_item);
    };
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(found_container, container.get());
    EXPECT_EQ(found_item, delta.item());
    // ... but not when its item is no longer in the container.
    LVITEMA stray{};
    // A row finds its item through lParam. This one points to beta, which was replaced above, so
    // the row is selected but its item can no longer be found in the container.
    stray.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    stray.iItem = 0;
    stray.pszText = const_cast<char*>("stray");
    stray.lParam = reinterpret_cast<LPARAM>(beta.item());
    stray.state = stray.stateMask = LVIS_SELECTED;
    // Index -1 addresses all rows, so delta loses its selection and the stray row becomes the one
    // selected row.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&stray));
    EXPECT_EQ(selected(), 0);
    header.code = static_cast<UINT>(NM_CLICK);
    EXPECT_EQ(selected(), 0) << "only double clicks";

    // A click names the row and the column under the cursor.
    RECT cell{};
    // The stray row was inserted at 0 and pushed alpha down to row 1, which is why row 1 is
    // expected to name alpha here and in the focus check below.
    ListView_GetSubItemRect(list, 1, 1, LVIR_BOUNDS, &cell);
    POINT at{cell.left + 5, (cell.top + cell.bottom) / 2};
    ClientToScreen(list, &at);
    // The plain NMHDR carries no position, so the cursor is moved into the cell for the lookup to
    // find it there.
    SetCursorPos(at.x, at.y);
    header.code = static_cast<UINT>(NM_CLICK);
    // Starts at -1, which is no valid column, so a result that was not written would show.
    int column = -1;
    EXPECT_EQ(KSC(KSCIsContainerListClickedS, 28)(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header),
                                                  &found_container, &found_item, &column),
              1);
    EXPECT_EQ(found_item, alpha.item());
    EXPECT_EQ(column, 1);

    // A newly focused row.
    NMLISTVIEW change{};
    // A row counts as newly focused when the new state has the focus bit and the old one lacks it.
    // The old state is zero at first; setting the bit there too makes it a row that was focused
    // already.
    change.hdr = {list, 0, static_cast<UINT>(LVN_ITEMCHANGED)};
    change.iItem = 1;
    change.uNewState = LVIS_FOCUSED;
    auto focused = [&] {
        return KSC(KSCIsContainerListFocusedS, 24)(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change),
                                                   &found_container, &found_item);
    };
    EXPECT_EQ(focused(), 1);
    EXPECT_EQ(found_item, alpha.item());
    change.uOldState = LVIS_FOCUSED;
    EXPECT_EQ(focused(), 0) << "focused before";
}

TEST(UipartsContainerViews, ADestroyedViewDetachesItselfSoNothingIsSentToIt) {
    TestWindow host("views host", 400, 300);
    const struct {
        const char* name;
        const char* control;
        // The four functions share one signature, so the type of one serves for the whole table.
        decltype(KSCCreateContainerListS)* make;
    } cases[] = {
        {"list", WC_LISTVIEWA, KSC(KSCCreateContainerListS, 4)},
        {"tab", WC_TABCONTROLA, KSC(KSCCreateContainerTabS, 4)},
        {"dialog tab", WC_TABCONTROLA, KSC(KSCCreateContainerDialogTabS, 4)},
        {"tree", WC_TREEVIEWA, KSC(KSCCreateContainerTreeS, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWindow one(Named("one"));
        TestContainer container;
        container.Append(one.item());
        HWND view = Control(c.control, host.get(), 0);
        c.make(view);
        // The cookie tells a tree under which node to put the container's items; the other views
        // are given the same value so that one call fits all cases.
        container.Attach(view, reinterpret_cast<LPARAM>(TVI_ROOT));
        // Witness goes on after the toolkit's procedure and so sees each notification first. The
        // codes are cleared next, because the vector is shared by the cases. The single 505 then
        // shows that the view was detached during its own destruction.
        KSC(KSCSubclassWindowS, 8)(view, Witness);
        view_codes.clear();
        DestroyWindow(view);
        EXPECT_EQ(view_codes, (std::vector<UINT>{505})) << "detached while it was destroyed";
        RecordingView later;
        NotificationLog().clear();
        container.Attach(later.get());
        // The container already held this item once, so attaching sends 504 and one 501, and
        // appending the same item again sends the third notification.
        container.Append(one.item());
        EXPECT_EQ(NotificationLog().size(), 3u) << "504, 501, 501 to the new view; nothing else";
    }
}

// The tab counterpart of Rows: texts and image indexes come from the control, with -1 for a tab
// without an icon.
std::vector<std::pair<std::string, int>> Tabs(HWND tab) {
    std::vector<std::pair<std::string, int>> tabs;
    for (int index = 0; index < TabCtrl_GetItemCount(tab); ++index) {
        char text[256] = {};
        TCITEMA entry{};
        entry.mask = TCIF_TEXT | TCIF_IMAGE;
        entry.pszText = text;
        entry.cchTextMax = sizeof text;
        SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&entry));
        tabs.emplace_back(text, entry.iImage);
    }
    return tabs;
}

TEST(UipartsContainerViews, TabsFollowTheContainerAndASelectionChangeNamesTheItem) {
    TestWindow host("tab host", 400, 300);
    HWND tab = Control(WC_TABCONTROLA, host.get(), 0);
    ItemWindow first(Named("first", IconA())), second(Named("second")), third(Named("third", IconB()));
    TestContainer container;
    container.Append(first.item());
    container.Append(second.item());
    EXPECT_EQ(KSC(KSCCreateContainerTabS, 4)(tab), 1);
    container.Attach(tab);
    // Two items are in place before the view is attached and one comes after, so tabs are made
    // both by attaching and by a later append.
    container.Append(third.item());
    using Tab = std::pair<std::string, int>;
    EXPECT_EQ(Tabs(tab), (std::vector<Tab>{{"first", 0}, {"second", -1}, {"third", 1}}));
    KSC(KSCSelectItemS, 8)(container.get(), third.item());
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
    // The notification is built by hand and given straight to the function, which works out the
    // container and the item from the tab selected at that time, here the third.
    NMHDR header{tab, 0, static_cast<UINT>(TCN_SELCHANGE)};
    HWND found_container = nullptr;
    PKSCCONTAINERITEM found_item = nullptr;
    EXPECT_EQ(KSC(KSCIsContainerTabSelectedS, 24)(tab, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header),
                                                  &found_container, &found_item),
              1);
    EXPECT_EQ(found_item, third.item());
    EXPECT_EQ(found_container, container.get());
    // Null removes the tab of "second" but keeps its place, so the container is then first, null,
    // third. Replacing position 1 leaves two tabs that both show "third" with image 1.
    container.Send(kReplace, 2, 0);
    container.Send(kReplace, 1, reinterpret_cast<LPARAM>(third.item()));
    EXPECT_EQ(Tabs(tab), (std::vector<Tab>{{"third", 1}, {"third", 1}}));
    container.Send(kClear);
    EXPECT_TRUE(Tabs(tab).empty());
}

TEST(UipartsContainerViews, ADialogTabShowsTheSelectedItemsWindowAsItsPage) {
    TestWindow host("dialog tab host", 400, 300);
    HWND tab = Control(WC_TABCONTROLA, host.get(), WS_CLIPCHILDREN);
    // The item windows are children of the tab control, so their boxes are measured in its client
    // area, the same coordinates as the display area computed below.
    ItemWindow one(Named("one"), tab), two(Named("two"), tab);
    TestContainer container;
    container.Append(one.item());
    container.Append(two.item());
    EXPECT_EQ(KSC(KSCCreateContainerDialogTabS, 4)(tab), 1);
    container.Attach(tab);
    EXPECT_NE(SendMessageA(tab, WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
    KSC(KSCSelectItemS, 8)(container.get(), two.item());
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
    EXPECT_TRUE(IsWindowVisible(two.window()));
    RECT area{0, 0, 300, 200};
    // With FALSE the control turns its own rectangle into the area left for a page below the tabs.
    // The page starts at that corner and is 2 pixels smaller each way, so an area of 292 by 172
    // would give a page of 290 by 170.
    TabCtrl_AdjustRect(tab, FALSE, &area);
    EXPECT_EQ(BoxInParent(two.window()),
              (Box{area.left, area.top, area.right - area.left - 2, area.bottom - area.top - 2}));
    KSC(KSCSelectItemS, 8)(container.get(), one.item());
    EXPECT_TRUE(IsWindowVisible(one.window()));
    EXPECT_FALSE(IsWindowVisible(two.window())) << "the page before is hidden";

    // Tab moves into the page, Shift+Tab back to the parent's controls.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const struct {
        const char* name;
        bool shift;
        HWND to;
        WPARAM w;
        LPARAM l;
    } cases[] = {
        {"tab", false, one.window(), 0, 1},
        {"shift+tab", true, host.get(), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A key message that is sent does not change the thread's key state, so Shift is set by
        // hand; 0x80 is the bit that marks a key as down.
        keys[VK_SHIFT] = c.shift ? 0x80 : 0;
        SetKeyboardState(keys);
        EXPECT_EQ(SendMessageA(tab, WM_KEYDOWN, VK_TAB, 0), 0);
        MSG posted{};
        // The request to move the focus is posted, not sent, so it waits in the queue of this
        // thread. Removing it keeps it from being found by the next case.
        EXPECT_TRUE(PeekMessageA(&posted, c.to, WM_NEXTDLGCTL, WM_NEXTDLGCTL, PM_REMOVE));
        EXPECT_EQ(posted.wParam, c.w);
        EXPECT_EQ(posted.lParam, c.l);
    }
    // Shift is released again, since the key state belongs to the thread and would outlast this
    // test.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

TEST(UipartsContainerViews, ATreeNestsContainersAndDetachesExactlyTheirNodes) {
    TestWindow host("tree host", 400, 300);
    HWND tree = Control(WC_TREEVIEWA, host.get(), TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    ItemWindow folder(Named("folder")), leaf1(Named("leaf1", IconA())), leaf2(Named("leaf2")), file(Named("file")),
        other(Named("other", IconB()));
    // The window of "folder" becomes a container of its own. That is what makes the tree nest: a
    // node whose item is a container gets that container's items as children.
    KSC(KSCCreateContainerS, 4)(folder.window());
    SendMessageA(folder.window(), kAppend, 0, reinterpret_cast<LPARAM>(leaf1.item()));
    SendMessageA(folder.window(), kAppend, 0, reinterpret_cast<LPARAM>(leaf2.item()));
    TestContainer container;
    container.Append(folder.item());
    container.Append(file.item());
    EXPECT_EQ(KSC(KSCCreateContainerTreeS, 4)(tree), 1);
    container.Attach(tree, reinterpret_cast<LPARAM>(TVI_ROOT));
    // Two leading spaces mark one level of nesting.
    EXPECT_EQ(TreeItems(tree), (std::vector<std::string>{"folder", "  leaf1", "  leaf2", "file"}));
    TVITEMA leaf{};
    leaf.mask = TVIF_IMAGE | TVIF_HANDLE;
    leaf.hItem = TreeView_GetChild(tree, TreeView_GetRoot(tree));
    TreeView_GetItem(tree, &leaf);
    EXPECT_EQ(leaf.iImage, 0);

    // This detaches the tree from the nested container alone. The leaves disappear, while the node
    // of "folder" stays because it belongs to the outer container.
    SendMessageA(folder.window(), kDetach, reinterpret_cast<WPARAM>(tree), 0);
    EXPECT_EQ(TreeItems(tree), (std::vector<std::string>{"folder", "file"}));

    // Position 2 held "file", which now gives way to "other"; selecting by item then gives the
    // same position 2.
    container.Send(kReplace, 2, reinterpret_cast<LPARAM>(other.item()));
    EXPECT_EQ(KSC(KSCSelectItemS, 8)(container.get(), other.item()), 2);
    char text[64] = {};
    TVITEMA selected{};
    selected.mask = TVIF_TEXT | TVIF_HANDLE;
    selected.hItem = TreeView_GetSelection(tree);
    selected.pszText = text;
    selected.cchTextMax = sizeof text;
    TreeView_GetItem(tree, &selected);
    EXPECT_STREQ(text, "other");

    // A nested container's nodes go with its node, and it no longer tells the tree.
    SendMessageA(folder.window(), kAttach, reinterpret_cast<WPARAM>(tree), reinterpret_cast<LPARAM>(TreeView_GetRoot(tree)));
    // Attached by hand with the node of "folder" as cookie, the leaves return under that node and
    // not at the root.
    EXPECT_EQ(TreeItems(tree), (std::vector<std::string>{"folder", "  leaf1", "  leaf2", "other"}));
    container.Send(kClear);
    EXPECT_TRUE(TreeItems(tree).empty());
    // The nested container still exists and grows by one item. If the tree were still attached to
    // it, this append would notify the tree, so the empty result shows that clearing the outer
    // container detached the nested one too.
    SendMessageA(folder.window(), kAppend, 0, reinterpret_cast<LPARAM>(file.item()));
    EXPECT_TRUE(TreeItems(tree).empty());
}

}  // namespace
}  // namespace ks::test
