// The tree view of containers, in the property "KSCContainerTreeData". The
// cookie of each notification is the node under which its container's items
// appear. A node whose item window is a container has the tree attached to
// that container with the node as cookie; when such a node goes, the tree
// detaches from its container first, so that no container keeps a node that
// no longer exists.
#include <commctrl.h>

#include "lib/gui/containers/iconlist.h"
#include "lib/gui/containers/viewlink.h"
#include "lib/gui/containers/views.h"

namespace ks::gui {

namespace {

constexpr char kTreeProperty[] = "KSCContainerTreeData";
constexpr int kTreeNameBuffer = 255;

struct TreeData {
    IconList images{16};
    HTREEITEM current = nullptr;  // the node of the item being replaced
    ViewLinks links;
};

HTREEITEM NodeOfCookie(LPARAM cookie) { return reinterpret_cast<HTREEITEM>(cookie); }

HTREEITEM FirstChild(HWND tree, HTREEITEM parent) { return TreeView_GetChild(tree, parent); }

PKSCCONTAINERITEM NodeItem(HWND tree, HTREEITEM node) {
    TVITEMA entry{};
    entry.mask = TVIF_PARAM | TVIF_HANDLE;
    entry.hItem = node;
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry))) {
        return nullptr;
    }
    return reinterpret_cast<PKSCCONTAINERITEM>(entry.lParam);
}

HTREEITEM ChildOf(HWND tree, HTREEITEM parent, const KSCCONTAINERITEM* item) {
    for (HTREEITEM node = FirstChild(tree, parent); node != nullptr; node = TreeView_GetNextSibling(tree, node)) {
        if (NodeItem(tree, node) == item) {
            return node;
        }
    }
    return nullptr;
}

void MarkChildren(HWND tree, HTREEITEM parent) {
    if (parent == nullptr || parent == TVI_ROOT) {
        return;
    }
    TVITEMA entry{};
    entry.mask = TVIF_CHILDREN | TVIF_HANDLE;
    entry.hItem = parent;
    entry.cChildren = FirstChild(tree, parent) != nullptr ? 1 : 0;
    SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&entry));
}

void DeleteNode(HWND tree, TreeData& data, HTREEITEM node) {
    data.links.DetachCookie(tree, reinterpret_cast<LPARAM>(node));  // its own children go with it
    if (data.current == node) {
        data.current = nullptr;
    }
    TreeView_DeleteItem(tree, node);
}

void DeleteChildren(HWND tree, TreeData& data, HTREEITEM parent) {
    while (HTREEITEM node = FirstChild(tree, parent)) {
        DeleteNode(tree, data, node);
    }
}

// Text, image and item of a node: a new last child of `parent`, or `node`.
HTREEITEM ShowNode(HWND tree, TreeData& data, HTREEITEM parent, HTREEITEM node, PKSCCONTAINERITEM item) {
    char text[kTreeNameBuffer];
    ItemText(item, 0, text, kTreeNameBuffer);
    TVITEMA entry{};
    entry.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    entry.pszText = text;
    entry.iImage = entry.iSelectedImage = data.images.Append(ItemWindowIcon(item, ICON_SMALL));
    entry.lParam = reinterpret_cast<LPARAM>(item);
    if (node != nullptr) {
        entry.mask |= TVIF_HANDLE;
        entry.hItem = node;
        SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&entry));
        return node;
    }
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item = entry;
    insert.item.mask |= TVIF_CHILDREN | TVIF_DI_SETITEM;
    insert.item.cChildren = 0;
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The nodes under the notification's node as FollowRows sees them.
struct Nodes {
    using Position = HTREEITEM;
    static constexpr HTREEITEM kNone = nullptr;
    HWND tree;
    TreeData& data;

    static HTREEITEM Parent(const KSCCONTAINERNOTIFY& n) { return NodeOfCookie(n.cookie); }
    void Clear(const KSCCONTAINERNOTIFY& n) {
        DeleteChildren(tree, data, Parent(n));
        MarkChildren(tree, Parent(n));
    }
    void Insert(const KSCCONTAINERNOTIFY& n) {
        if (HTREEITEM node = ShowNode(tree, data, Parent(n), nullptr, n.item)) {
            SendMessageA(n.item->window, kContainerAttach, reinterpret_cast<WPARAM>(tree),
                         reinterpret_cast<LPARAM>(node));
        }
        MarkChildren(tree, Parent(n));
    }
    HTREEITEM Find(const KSCCONTAINERNOTIFY& n, const KSCCONTAINERITEM* item) { return ChildOf(tree, Parent(n), item); }
    void Replace(const KSCCONTAINERNOTIFY& n, HTREEITEM node) {
        if (node != nullptr && n.item != nullptr) {
            ShowNode(tree, data, Parent(n), node, n.item);
        } else if (node != nullptr) {
            DeleteNode(tree, data, node);
        }
        MarkChildren(tree, Parent(n));
    }
    void Select(const KSCCONTAINERNOTIFY& n, const KSCCONTAINERITEM* item) {
        if (HTREEITEM node = Find(n, item)) {
            TreeView_EnsureVisible(tree, node);
            TreeView_SelectItem(tree, node);
        }
    }
    void Focus(const KSCCONTAINERNOTIFY&, const KSCCONTAINERITEM*) {}
};

void FollowTree(HWND tree, TreeData& data, const KSCCONTAINERNOTIFY& n) {
    Nodes nodes{tree, data};
    FollowRows(nodes, data.current, n);
}

void ReleaseTree(HWND tree) { TreeView_SetImageList(tree, nullptr, TVSIL_NORMAL); }

constexpr WNDPROC kTreeProc = ViewProc<TreeData, kTreeProperty, FollowTree, ReleaseTree>;

}  // namespace

void CreateContainerTree(HWND tree) {
    if (TreeData* data = MakeView<TreeData>(tree, kTreeProperty, kTreeProc)) {
        TreeView_SetImageList(tree, data->images.get(), TVSIL_NORMAL);
    }
}

}  // namespace ks::gui
