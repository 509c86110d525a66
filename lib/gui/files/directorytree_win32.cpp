// The directory tree's class and procedure.
#include "lib/gui/files/directorytree.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/gui/browse/browser.h"
#include "lib/gui/files/entryorder.h"
#include "lib/gui/files/headedview.h"
#include "lib/gui/files/listing.h"
#include "lib/gui/files/treepaths.h"
#include "lib/gui/window/notification.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// Shows a tree whose branches are read when they are first opened. An expansion reaches Notified,
// which has StartListing begin a Listing under a fresh number; WM_USER and WM_USER + 1 bring that
// number back to TakeEntries, which inserts the entries under the item, the second message ending
// the listing. Paths are not stored but rebuilt from the items' types and texts. Each item below
// the root owns a ListedEntry, freed when the item is deleted; the root has none, and that is how
// the code tells it apart.
struct RunningListing {
    std::shared_ptr<Listing> listing;
    HTREEITEM parent;
};

// Belongs to one tree window. Copying is barred because the destructor destroys the menu and
// cancels the listings.
struct TreeRecord {
    HeadedView view;
    HMENU menu = nullptr;
    std::string root;
    std::string pending;  // the child to select when its listing brings it
    // Running listings by their number, which their messages carry.
    std::map<std::uintptr_t, RunningListing> listings;
    // Counts on across changes of root, so a late message of a cancelled listing does not match a
    // newer one.
    std::uintptr_t next_id = 1;
    // Set while the pop-up menu runs its own message loop, so that another right click does not
    // open a second one.
    bool menu_open = false;

    TreeRecord() = default;
    TreeRecord(const TreeRecord&) = delete;
    TreeRecord& operator=(const TreeRecord&) = delete;
    ~TreeRecord() {
        CancelListings();
        if (menu != nullptr) {
            // The menu is not attached to a window, so Windows would not destroy it with one.
            DestroyMenu(menu);
        }
    }
    void CancelListings() {
        for (auto& [id, running] : listings) {
            running.listing->Cancel();
        }
        listings.clear();
    }
};

HeadedViewModule tree_module;

// Null for the root, which SetRoot inserts with a zero parameter. The entry belongs to the item
// and is gone once the item is deleted.
const ListedEntry* DataOf(HWND view, HTREEITEM item) {
    TVITEMA tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    SendMessageA(view, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return reinterpret_cast<const ListedEntry*>(tv.lParam);
}

std::string TextOfItem(HWND view, HTREEITEM item) {
    // A text longer than this buffer comes back cut.
    char text[kBrowseNameMax] = "";
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageA(view, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

// For the selected and the drop-highlighted item the relation alone decides, so callers pass a
// null item.
HTREEITEM Next(HWND view, HTREEITEM item, UINT relation) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(view, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// The items from the topmost below the root down to `item`.
std::vector<TreeStep> StepsTo(HWND view, HTREEITEM item) {
    std::vector<TreeStep> steps;
    for (; item != nullptr; item = Next(view, item, TVGN_PARENT)) {
        const ListedEntry* data = DataOf(view, item);
        if (data == nullptr) {
            break;  // the root
        }
        steps.push_back({data->type, TextOfItem(view, item)});
    }
    // The walk went upwards, while the paths are built from the top. For the root itself the list
    // is empty.
    std::reverse(steps.begin(), steps.end());
    return steps;
}

struct ItemPaths {
    std::string display, directory, listing;
};

// Stops at the first path that cannot be built, so after false the paths must not be used.
bool PathsOf(const std::vector<TreeStep>& steps, ItemPaths& paths) {
    return BuildTreePath(steps, TreePath::kDisplay, paths.display) &&
           BuildTreePath(steps, TreePath::kDirectory, paths.directory) &&
           BuildTreePath(steps, TreePath::kListing, paths.listing);
}

// The flag alone gives an item its expand button, even with no child yet; without the button a
// user could not ask for the listing.
void SetChildrenFlag(HWND view, HTREEITEM item, bool children) {
    TVITEMA tv{};
    tv.mask = TVIF_CHILDREN;
    tv.hItem = item;
    tv.cChildren = children ? 1 : 0;
    SendMessageA(view, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

void SetState(HWND view, HTREEITEM item, UINT state, UINT mask) {
    TVITEMA tv{};
    tv.mask = TVIF_STATE;
    tv.hItem = item;
    tv.state = state;
    // Bits outside the mask keep their value.
    tv.stateMask = mask;
    SendMessageA(view, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

UINT StateOf(HWND view, HTREEITEM item) {
    return static_cast<UINT>(SendMessageA(view, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), 0xFFFF));
}

// Files are left out, since the tree shows just what can contain something, and so are types
// beyond BROWSE_CONNECTIONS.
bool Shown(unsigned char type) { return type != BROWSE_FILE && type <= BROWSE_CONNECTIONS; }

// One listed entry under `parent`; entries whose paths would not fit are
// left out.
void InsertEntry(HWND tree, TreeRecord& r, HTREEITEM parent, const BROWSEENTRY& entry) {
    if (!Shown(entry.type)) {
        return;
    }
    const std::string text = EntryText(ClassInstanceOf(tree), entry);
    // The paths are tried out before the insertion, with the new entry as the last step below its
    // parent.
    std::vector<TreeStep> steps = StepsTo(r.view.view, parent);
    steps.push_back({entry.type, text});
    ItemPaths paths;
    if (!PathsOf(steps, paths)) {
        return;
    }
    // Held here until the tree has accepted the item, so a failed insertion frees it.
    auto data = std::make_unique<ListedEntry>(ListedEntry{entry.type, entry.name});
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text.c_str());
    // Type 0 takes image 1 and other types the image one below their number, so type 3 takes image
    // 2.
    insert.item.iImage = insert.item.iSelectedImage = entry.type == 0 ? 1 : entry.type - 1;
    // Whether the entry has children is not known yet; it gets a button, and TakeEntries corrects
    // that after a listing.
    insert.item.cChildren = 1;
    insert.item.lParam = reinterpret_cast<LPARAM>(data.get());
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(r.view.view, TVM_INSERTITEMA, 0,
                                                         reinterpret_cast<LPARAM>(&insert)));
    if (item == nullptr) {
        return;
    }
    data.release();  // the item's now: freed at TVN_DELETEITEM
    if (!r.pending.empty() && r.pending == text) {
        // Cleared before the selection, because selecting notifies the parent at once and the
        // parent may ask for another child in reply.
        r.pending.clear();
        SendMessageA(r.view.view, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
}

void TakeEntries(HWND tree, TreeRecord& r, std::uintptr_t id, bool finished) {
    const auto found = r.listings.find(id);
    if (found == r.listings.end()) {
        return;  // a listing of a former root or of a deleted item
    }
    // Copied, because the map's element may be erased before the last use.
    const HTREEITEM parent = found->second.parent;
    for (const BROWSEENTRY& entry : found->second.listing->Take()) {
        InsertEntry(tree, r, parent, entry);
    }
    if (finished) {
        r.listings.erase(found);
    }
    // An empty listing takes the button away; a later batch that brings children restores it.
    const bool children = Next(r.view.view, parent, TVGN_CHILD) != nullptr;
    SetChildrenFlag(r.view.view, parent, children);
    if (children) {
        // New items were added at the end, so the children are sorted again after each batch.
        TVSORTCB sort{parent, CompareListed, 0};
        SendMessageA(r.view.view, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
        // The expansion that started the listing had no children to show, so it is repeated.
        // TVIS_EXPANDEDONCE, set back then, keeps this from starting another listing.
        SendMessageA(r.view.view, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    }
}

void StartListing(HWND tree, TreeRecord& r, HTREEITEM item) {
    ItemPaths paths;
    // Leaves kTreePathMax characters for the part below the root, whichever item is listed.
    if (r.root.size() > kBrowsePathMax - kTreePathMax || !PathsOf(StepsTo(r.view.view, item), paths)) {
        SetChildrenFlag(r.view.view, item, false);  // a path too long to list has no children
        return;
    }
    const std::uintptr_t id = r.next_id++;
    r.listings[id] = {Listing::Start(tree, kViewListingMessages, id, r.root + paths.listing, tree_module.title()), item};
}

void SetRoot(TreeRecord& r, HWND tree, const char* path) {
    // The numbers are dropped before the items go, so messages still on their way find no listing
    // and insert nothing under a deleted parent.
    r.CancelListings();
    // Otherwise an entry of that name under the new root would be selected.
    r.pending.clear();
    SendMessageA(r.view.view, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // Must be set before the expansion below, which starts a listing that reads it.
    r.root = path == nullptr ? "" : path;
    const std::string text = r.root.empty() ? LoadText(ClassInstanceOf(tree), kDrivesRootText) : r.root;
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    // The parameter is included in the mask and left at zero, which marks this item as the root.
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text.c_str());
    insert.item.cChildren = 1;
    auto root = reinterpret_cast<HTREEITEM>(SendMessageA(r.view.view, TVM_INSERTITEMA, 0,
                                                         reinterpret_cast<LPARAM>(&insert)));
    SendMessageA(r.view.view, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    // The root starts selected, so that its hosts show it before any click.
    SendMessageA(r.view.view, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
}

void Refresh(TreeRecord& r, HTREEITEM item) {
    if (item == nullptr) {
        return;
    }
    // Read before the state is reset below.
    const bool expanded = (StateOf(r.view.view, item) & TVIS_EXPANDED) != 0;
    // Asks for the first child again each time, since the one before is deleted. Each deletion
    // notifies this window, which frees the child's entry and cancels a listing under it.
    for (HTREEITEM child = Next(r.view.view, item, TVGN_CHILD); child != nullptr;
         child = Next(r.view.view, item, TVGN_CHILD)) {
        SendMessageA(r.view.view, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
    }
    // With TVIS_EXPANDEDONCE cleared, the next expansion lists the item afresh. An item that was
    // closed waits for the user to open it.
    SetState(r.view.view, item, 0, TVIS_EXPANDEDONCE | TVIS_EXPANDED);
    // The item has lost its children, and the tree does not expand an item it takes to have none.
    SetChildrenFlag(r.view.view, item, true);
    if (expanded) {
        SendMessageA(r.view.view, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    }
}

void ShowItemMenu(HWND tree, TreeRecord& r) {
    POINT at{};
    GetCursorPos(&at);
    TVHITTESTINFO hit{};
    hit.pt = at;
    ScreenToClient(r.view.view, &hit.pt);
    SendMessageA(r.view.view, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // The root, empty space and a menu already open get no menu.
    if (hit.hItem == nullptr || DataOf(r.view.view, hit.hItem) == nullptr || r.menu_open) {
        return;
    }
    // A right click leaves the selection alone and marks the clicked item with the drop highlight,
    // so that one is asked for first. It is read before the menu opens, as the highlight need not
    // last.
    HTREEITEM target = Next(r.view.view, nullptr, TVGN_DROPHILITE);
    if (target == nullptr) {
        target = Next(r.view.view, nullptr, TVGN_CARET);
    }
    r.menu_open = true;
    // The chosen command is the return value, 0 when the menu is dismissed, and is not sent as
    // WM_COMMAND as well.
    const UINT command = TrackPopupMenu(GetSubMenu(r.menu, 0), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN,
                                        at.x, at.y, 0, tree, nullptr);
    r.menu_open = false;
    if (command == kRefreshCommand) {
        Refresh(r, target);
    }
}

LRESULT Notified(HWND tree, TreeRecord& r, const NMHDR& header) {
    if (header.hwndFrom != r.view.view) {
        return 0;
    }
    switch (header.code) {
    // The control may send the ANSI or the wide code. The fields used here lie at the same place
    // in both structures and none is a text.
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
        const auto& change = reinterpret_cast<const NMTREEVIEWA&>(header);
        const HTREEITEM item = change.itemNew.hItem;
        if ((change.action & TVE_EXPAND) != 0 && (StateOf(r.view.view, item) & TVIS_EXPANDEDONCE) == 0) {
            // Set here and not left to the control, so that more clicks while the listing runs do
            // not start a second one.
            SetState(r.view.view, item, TVIS_EXPANDEDONCE, TVIS_EXPANDEDONCE);
            HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
            StartListing(tree, r, item);
            SetCursor(before);
        }
        return 0;
    }
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW: {
        const HTREEITEM item = reinterpret_cast<const NMTREEVIEWA&>(header).itemNew.hItem;
        if (item == nullptr) {
            return 0;  // the selected item deleted with the rest
        }
        ItemPaths paths;
        // InsertEntry leaves out entries whose paths cannot be built, so the answer is not tested.
        PathsOf(StepsTo(r.view.view, item), paths);
        // The directory a user chooses is whole: the root it lies under first.
        const std::string directory = r.root + paths.directory;
        // The paths are given as pointers to strings of this call, so the parent must copy what it
        // wants to keep. The listing path comes without the root, unlike the directory path.
        Notify(GetParent(tree), tree, kTreeSelected, Field(item), Field(paths.display.c_str()),
               Field(directory.c_str()), Field(paths.listing.c_str()));
        return 0;
    }
    case TVN_DELETEITEMA:
    case TVN_DELETEITEMW: {
        const auto& gone = reinterpret_cast<const NMTREEVIEWA&>(header).itemOld;
        // The item's handle means nothing once it is deleted, so no running listing may keep it as
        // its parent.
        std::erase_if(r.listings, [&](auto& running) {
            const bool orphan = running.second.parent == gone.hItem;
            if (orphan) {
                running.second.listing->Cancel();
            }
            return orphan;
        });
        // The root's parameter is null, for which delete does nothing.
        delete reinterpret_cast<ListedEntry*>(gone.lParam);
        return 0;
    }
    case NM_RCLICK:
        ShowItemMenu(tree, r);
        // A nonzero answer keeps the control from its default handling of the click.
        return 1;
    default:
        return 0;
    }
}

LRESULT CreateTree(HWND tree, const CREATESTRUCTA& create) {
    auto r = std::make_unique<TreeRecord>();
    r->view.CreateHeader(tree, static_cast<DWORD>(create.style), create.lpszName);
    r->view.view = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                                       TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                   0, 0, 0, 0, tree, nullptr, nullptr, nullptr);
    if (r->view.view == nullptr) {
        // This failure makes the creation of the window fail; the record goes with its unique_ptr.
        return -1;
    }
    SendMessageA(r->view.view, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(SmallEntryImages()));
    r->menu = LoadMenuA(ClassInstanceOf(tree), MAKEINTRESOURCEA(kDirectoryMenu));
    r->view.Layout();
    KeepRecord(tree, std::move(r));
    return 0;
}

LRESULT TreeMessage(HWND tree, TreeRecord& r, UINT message, WPARAM w, LPARAM l) {
    LRESULT result = 0;
    // The headed view sees each message first, and what it handles does not reach the cases below.
    if (r.view.Handle(tree, message, w, l, result)) {
        return result;
    }
    switch (message) {
    case WM_SETFOCUS:
        SetFocus(r.view.view);
        return 0;
    case kSetRoot:
        SetRoot(r, tree, reinterpret_cast<const char*>(l));
        return 1;
    case WM_USER:
    case WM_USER + 1:
        // The message's first parameter is the listing's number.
        TakeEntries(tree, r, w, message == WM_USER + 1);
        return 0;
    case WM_NOTIFY:
        return Notified(tree, r, *reinterpret_cast<const NMHDR*>(l));
    case WM_COMMAND:
        // A zero second parameter means a menu or an accelerator, not a control. With no pointer
        // involved, the selected item is refreshed.
        if (LOWORD(w) == kRefreshCommand && l == 0) {
            Refresh(r, Next(r.view.view, nullptr, TVGN_CARET));
            return 0;
        }
        break;
    case WM_DESTROY:
        // Stops the listings while the window they report to still exists; the record's destructor
        // then finds none left.
        r.CancelListings();
        break;
    default:
        break;
    }
    return DefWindowProcA(tree, message, w, l);
}

}  // namespace

bool InitDirectoryTree(HINSTANCE instance, const char* title) {
    // The title is kept by the module, from where StartListing takes it for each listing.
    return tree_module.Init(instance, title, ICC_TREEVIEW_CLASSES, KSC_DIRECTORY_TREE_CLASS,
                            RecordWindowProc<TreeRecord, CreateTree, TreeMessage>);
}

void TerminateDirectoryTree(HINSTANCE instance) { tree_module.Terminate(instance); }

HWND CreateDirectoryTree(HINSTANCE instance, HWND parent, DWORD style) {
    return CreateWindowExA(0, KSC_DIRECTORY_TREE_CLASS, "", style | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           0, 0, parent, nullptr, instance, nullptr);
}

void SelectDirectoryTreeChild(HWND tree, HTREEITEM parent, const char* name) {
    TreeRecord* r = RecordIn<TreeRecord>(tree);
    if (r == nullptr || name == nullptr) {
        return;
    }
    // On a first expansion this starts the listing, whose entries may come after this call has
    // returned.
    SendMessageA(r->view.view, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    for (HTREEITEM child = Next(r->view.view, parent, TVGN_CHILD); child != nullptr;
         child = Next(r->view.view, child, TVGN_NEXT)) {
        // The whole text must match, upper and lower case included.
        if (TextOfItem(r->view.view, child) == name) {
            SendMessageA(r->view.view, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
            return;
        }
    }
    // There is one such name per tree: a later call replaces it, and InsertEntry clears it when
    // the item arrives.
    r->pending = name;
}

}  // namespace ks::gui
