// The file browser's class and procedure.
#include "lib/gui/files/filebrowser.h"

#include <commctrl.h>

#include <memory>
#include <string>

#include "lib/gui/browse/browser.h"
#include "lib/gui/controls/splitwindow.h"
#include "lib/gui/files/directorytree.h"
#include "lib/gui/files/dragtrack.h"
#include "lib/gui/files/headedview.h"
#include "lib/gui/window/notification.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// Joins a directory tree and a file list in one window and passes on to the parent what they
// report. CreateBrowser builds the panes and the record; BrowserMessage then hands the panes'
// notifications to FromPane. Only a selection in the tree starts a listing: an entry opened in the
// list goes to the tree first. The directory kept from the last selection accompanies the file
// name when a file is chosen or dragged.
constexpr std::intptr_t kFileBrowserDrag = 1;
constexpr std::size_t kRootMax = 511;

// What a drag of the browser hands to the windows it asks.
struct DragPair {
    const char* directory;
    const char* name;
};

struct BrowserRecord {
    HWND split = nullptr;
    HWND tree = nullptr;
    HWND list = nullptr;
    HWND list_view = nullptr;
    std::string root;
    std::string directory;  // of the tree's selection
    HTREEITEM item = nullptr;
    // The pair points into directory and dragged, and the drag tracking holds only the address of
    // the pair, so all three have to stay unchanged in the record until the release.
    std::string dragged;
    DragPair pair{};
};

ClassSet browser_classes;

HINSTANCE InstanceOfBrowser(HWND browser) { return ClassInstanceOf(browser); }

void TreeSelected(BrowserRecord& r, const Notification& n) {
    r.item = reinterpret_cast<HTREEITEM>(n.fields[0]);
    r.directory = reinterpret_cast<const char*>(n.fields[2]);
    const std::string caption = LoadText(ClassInstanceOf(r.list), kListCaptionText) + " '" +
                                reinterpret_cast<const char*>(n.fields[1]) + "'";
    SetWindowTextA(r.list, caption.c_str());
    // The two parts are joined as they are: a root of "ab" and a field of "cd" list "abcd", with
    // no separator put between.
    const std::string listing = r.root + reinterpret_cast<const char*>(n.fields[3]);
    SetFileListPath(r.list, listing.c_str());
}

void FileDragging(HWND browser, BrowserRecord& r, const char* name) {
    r.dragged = name;
    r.pair = {r.directory.c_str(), r.dragged.c_str()};
    if (Notify(GetParent(browser), browser, kBrowserDragging, Field(r.pair.directory), Field(r.pair.name)) == 0) {
        return;
    }
    // Timer id and interval are 0, so no 703 is sent during this drag. The list view learns the
    // outcome, while the tracking itself sits on the browser window.
    KSCDRAGINFO info{r.list_view, kFileBrowserDrag, Field(&r.pair),
                     LoadCursorA(InstanceOfBrowser(browser), MAKEINTRESOURCEA(kDragCursor)),
                     LoadCursor(nullptr, IDC_NO), 0, 0};
    BeginDrag(browser, info);
}

LRESULT FromPane(HWND browser, BrowserRecord& r, const Notification& n) {
    const auto* text = reinterpret_cast<const char*>(n.fields[0]);
    switch (n.code) {
    case kTreeSelected:
        TreeSelected(r, n);
        break;
    case kListOpened:
        SelectDirectoryTreeChild(r.tree, r.item, text);
        break;
    case kFileOpened:
        Notify(GetParent(browser), browser, kFileChosen, Field(r.directory.c_str()), Field(text));
        break;
    case kFileDragging:
        FileDragging(browser, r, text);
        break;
    default:
        break;
    }
    return 0;  // the file list never starts a drag of its own here
}

LRESULT CreateBrowser(HWND browser, const CREATESTRUCTA&) {
    auto r = std::make_unique<BrowserRecord>();
    HINSTANCE instance = InstanceOfBrowser(browser);
    r->split = CreateSplitWindow(instance, browser, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, 3, 50);
    r->tree = CreateDirectoryTree(instance, browser, kWithHeader);
    r->list = CreateFileList(instance, browser, kWithHeader);
    if (r->split == nullptr || r->tree == nullptr || r->list == nullptr) {
        // The record is not kept yet, so this return frees it.
        return -1;
    }
    SendMessageA(r->split, kSplitSetPane, 0, reinterpret_cast<LPARAM>(r->tree));
    SendMessageA(r->split, kSplitSetPane, 1, reinterpret_cast<LPARAM>(r->list));
    SetWindowTextA(r->tree, LoadText(instance, kTreeCaptionText).c_str());
    r->list_view = reinterpret_cast<HWND>(SendMessageA(r->list, kGetListView, 0, 0));
    // The file list has already made this view a taker of kind 2. This call changes the kind to 1,
    // so inside a browser the view takes the browser's drags and not those of a file list on its
    // own.
    TakeDragsOfKind(r->list_view, kFileBrowserDrag);
    KeepRecord(browser, std::move(r));
    return 0;
}

LRESULT BrowserMessage(HWND browser, BrowserRecord& r, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_SIZE:
        MoveWindow(r.split, 0, 0, LOWORD(l), HIWORD(l), TRUE);
        return 0;
    case kSetRoot: {
        const char* root = reinterpret_cast<const char*>(l);
        r.root = root == nullptr ? "" : root;
        // 511 characters still pass; 512 empty the root, and the tree is not told.
        if (r.root.size() > kRootMax) {
            r.root.clear();  // refused whole rather than cut
            return 0;
        }
        // The root is stored before the tree hears of it, so a selection reported during this call
        // is already listed under the new root.
        return SendMessageA(r.tree, kSetRoot, 0, reinterpret_cast<LPARAM>(r.root.c_str()));
    }
    case kToolkitNotify:
        return FromPane(browser, r, *NotificationOf(message, l));
    default:
        break;
    }
    return DefWindowProcA(browser, message, w, l);
}

}  // namespace

bool InitFileBrowser(HINSTANCE instance) {
    // Win32 takes a system colour as a class brush when it is given as the colour's index plus 1.
    const ClassSpec specs[] = {
        {KSC_FILE_BROWSER_CLASS, CS_GLOBALCLASS, RecordWindowProc<BrowserRecord, CreateBrowser, BrowserMessage>,
         LoadCursor(nullptr, IDC_ARROW),
         reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1)},
    };
    return browser_classes.Register(instance, specs);
}

void TerminateFileBrowser(HINSTANCE instance) { browser_classes.Unregister(instance); }

HWND CreateFileBrowser(HINSTANCE instance, HWND parent) {
    // Created without a size; a later WM_SIZE fits the split window to it. WS_EX_CONTROLPARENT
    // lets the Tab key of a dialog reach the controls inside.
    return CreateWindowExA(WS_EX_CONTROLPARENT, KSC_FILE_BROWSER_CLASS, "",
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, 0, 0, 0, 0, parent, nullptr, instance,
                           nullptr);
}

}  // namespace ks::gui
