// The file list's class and procedure.
#include "lib/gui/files/filebrowser.h"

#include <commctrl.h>
#include <windowsx.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/gui/browse/browser.h"
#include "lib/gui/controls/menus.h"
#include "lib/gui/files/directorytree.h"
#include "lib/gui/files/dragtrack.h"
#include "lib/gui/files/entryorder.h"
#include "lib/gui/files/headedview.h"
#include "lib/gui/files/listing.h"
#include "lib/gui/window/notification.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// Fills a list view from a listing that runs beside it, and turns double clicks and drags into
// notifications to the parent. SetFileListPath empties the view and starts a Listing under a new
// id; the messages WM_USER and WM_USER + 1 bring that id back through ListMessage to TakeEntries,
// which adds the entries and sorts once at the end. Each item carries a pointer to a ListedEntry
// owned by the record, and opening and dragging read the entry's type through it.
constexpr std::intptr_t kFileListDrag = 2;

struct ListRecord {
    HeadedView view;
    HMENU menu = nullptr;
    std::shared_ptr<Listing> running;
    std::uintptr_t next_id = 1;
    // Held by pointer, so that growth of the vector leaves the addresses stored in the items
    // valid.
    std::vector<std::unique_ptr<ListedEntry>> entries;  // the items' data
    std::string dragged;                              // the name of the file being dragged

    ListRecord() = default;
    ListRecord(const ListRecord&) = delete;
    ListRecord& operator=(const ListRecord&) = delete;
    ~ListRecord() {
        Supersede();
        if (menu != nullptr) {
            DestroyMenu(menu);
        }
    }
    // Does nothing the second time, so WM_CLOSE, WM_DESTROY and the destructor can all call it.
    // Clearing running also makes TakeEntries drop whatever the cancelled listing still sends.
    void Supersede() {
        if (running != nullptr) {
            running->Cancel();
            running.reset();
        }
    }
};

HeadedViewModule list_module;

void AddEntry(HWND list, ListRecord& r, const BROWSEENTRY& entry) {
    if (entry.type < BROWSE_COMPUTER || entry.type > BROWSE_CONNECTIONS) {
        return;
    }
    HINSTANCE instance = ClassInstanceOf(list);
    std::string text = EntryText(instance, entry);
    r.entries.push_back(std::make_unique<ListedEntry>(ListedEntry{entry.type, text}));
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = static_cast<int>(SendMessageA(r.view.view, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = text.data();
    // Images count from 0 while the kind texts are offset by the type itself: a type of 3 shows
    // image 2 and text 9303.
    item.iImage = entry.type - 1;
    item.lParam = reinterpret_cast<LPARAM>(r.entries.back().get());
    const auto index = static_cast<int>(SendMessageA(r.view.view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    std::string kind = LoadText(instance, kFirstKindText + entry.type);
    LVITEMA sub{};
    sub.iSubItem = 1;
    sub.pszText = kind.data();
    SendMessageA(r.view.view, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
}

void TakeEntries(HWND list, ListRecord& r, std::uintptr_t id, bool finished) {
    // If listing 2 has replaced listing 1, a message with id 1 that was still waiting stops here.
    if (r.running == nullptr || r.running->id() != id) {
        return;  // a superseded listing
    }
    for (const BROWSEENTRY& entry : r.running->Take()) {
        AddEntry(list, r, entry);
    }
    if (finished) {
        r.running.reset();
        // The view hands CompareListed the lParam of two items, that is, their ListedEntry
        // pointers.
        SendMessageA(r.view.view, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareListed));
    }
}

struct ItemRead {
    std::string text;
    const ListedEntry* data = nullptr;
};

ItemRead ReadItem(HWND view, int index) {
    char text[512] = "";
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(view, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // The data stays null when the view fills in no item, which is why the callers test it before
    // use.
    return {text, reinterpret_cast<const ListedEntry*>(item.lParam)};
}

void BeginFileDrag(HWND list, ListRecord& r, int index) {
    SetFocus(r.view.view);
    const ItemRead read = ReadItem(r.view.view, index);
    if (read.data == nullptr || read.data->type != BROWSE_FILE) {
        return;
    }
    // Kept in the record and not just in the local copy, because the drag refers to these
    // characters until the release, after this method has returned.
    r.dragged = read.text;
    // A parent that answers 0 keeps the list from starting a drag. The file browser always does
    // so, as it starts one itself.
    if (Notify(GetParent(list), list, kFileDragging, Field(r.dragged.c_str()), read.data->type) == 0) {
        return;
    }
    KSCDRAGINFO info{r.view.view, kFileListDrag, Field(r.dragged.c_str()),
                     LoadCursorA(ClassInstanceOf(list), MAKEINTRESOURCEA(kDragCursor)), LoadCursor(nullptr, IDC_NO),
                     0, 0};
    BeginDrag(list, info);
}

void Opened(HWND list, ListRecord& r) {
    // Searching from -1 covers the whole view and gives the first selected item; with none
    // selected the answer is -1.
    const auto index = static_cast<int>(SendMessageA(r.view.view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                     MAKELPARAM(LVNI_SELECTED, 0)));
    if (index < 0) {
        return;
    }
    const ItemRead read = ReadItem(r.view.view, index);
    if (read.data == nullptr) {
        return;
    }
    Notify(GetParent(list), list, read.data->type == BROWSE_FILE ? kFileOpened : kListOpened,
           Field(read.text.c_str()), read.data->type);
}

LRESULT CreateList(HWND list, const CREATESTRUCTA& create) {
    auto r = std::make_unique<ListRecord>();
    HINSTANCE instance = ClassInstanceOf(list);
    r->view.CreateHeader(list, static_cast<DWORD>(create.style), create.lpszName);
    // LVS_SHAREIMAGELISTS keeps the view from destroying the image lists along with itself. The
    // view starts as a plain list, where the columns set up below do not show; they appear in the
    // report view.
    r->view.view = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_LIST | LVS_SHAREIMAGELISTS |
                                       LVS_AUTOARRANGE,
                                   0, 0, 0, 0, list, nullptr, nullptr, nullptr);
    if (r->view.view == nullptr) {
        return -1;
    }
    SendMessageA(r->view.view, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(LargeEntryImages()));
    SendMessageA(r->view.view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(SmallEntryImages()));
    const struct {
        UINT text;
        int width;
    } columns[] = {{kNameColumnText, 300}, {kTypeColumnText, 100}};
    // The index is both the column's place and its subitem, so the kind that AddEntry writes to
    // subitem 1 shows in the second column.
    for (int i = 0; i < 2; ++i) {
        std::string text = LoadText(instance, columns[i].text);
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = text.data();
        column.cx = columns[i].width;
        column.iSubItem = i;
        SendMessageA(r->view.view, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    r->menu = LoadMenuA(instance, MAKEINTRESOURCEA(kViewMenu));
    TakeDragsOfKind(r->view.view, kFileListDrag);
    r->view.Layout();
    KeepRecord(list, std::move(r));
    return 0;
}

LRESULT ListMessage(HWND list, ListRecord& r, UINT message, WPARAM w, LPARAM l) {
    LRESULT result = 0;
    if (r.view.Handle(list, message, w, l, result)) {
        return result;
    }
    switch (message) {
    case kGetListView:
        return reinterpret_cast<LRESULT>(r.view.view);
    case WM_USER:
    case WM_USER + 1:
        // The id of the listing comes in w, and WM_USER + 1 marks its last portion.
        TakeEntries(list, r, w, message == WM_USER + 1);
        return 0;
    case WM_CONTEXTMENU:
        // The signed macros matter on a screen to the left of the main one: an x of -10 arrives as
        // 65526 in the low word, and GET_X_LPARAM turns it back into -10.
        ListViewContextMenu(r.view.view, r.menu, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        return 0;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(l);
        if (header.hwndFrom == r.view.view && header.code == LVN_BEGINDRAG) {
            BeginFileDrag(list, r, reinterpret_cast<const NMLISTVIEW&>(header).iItem);
            return 0;
        }
        if (header.hwndFrom == r.view.view && header.code == NM_DBLCLK) {
            Opened(list, r);
        }
        break;
    }
    case WM_CLOSE:
    case WM_DESTROY:
        r.Supersede();
        break;
    default:
        break;
    }
    return DefWindowProcA(list, message, w, l);
}

}  // namespace

bool InitFileList(HINSTANCE instance, const char* title) {
    return list_module.Init(instance, title, ICC_LISTVIEW_CLASSES, KSC_FILE_LIST_CLASS,
                            RecordWindowProc<ListRecord, CreateList, ListMessage>);
}

void TerminateFileList(HINSTANCE instance) { list_module.Terminate(instance); }

HWND CreateFileList(HINSTANCE instance, HWND parent, DWORD style) {
    // The class must have been registered through InitFileList by now, or no window is created.
    return CreateWindowExA(0, KSC_FILE_LIST_CLASS, "", style | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                           parent, nullptr, instance, nullptr);
}

void SetFileListPath(HWND list, const char* path) {
    ListRecord* r = RecordIn<ListRecord>(list);
    if (r == nullptr) {
        return;
    }
    r->Supersede();
    // The items go before the entries, so that none is left pointing at a freed one.
    SendMessageA(r->view.view, LVM_DELETEALLITEMS, 0, 0);
    r->entries.clear();
    // Ids start at 1 and rise by one with each call, which lets TakeEntries tell this window's
    // listings apart.
    const std::uintptr_t id = r->next_id++;
    r->running = Listing::Start(list, kViewListingMessages, id, path == nullptr ? "" : path, list_module.title());
}

}  // namespace ks::gui
