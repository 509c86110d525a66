// What quickwiz32's pages share: their state, texts, warnings, the queue shown, dispatch, list views.
#include "generator/cobol/wizard/pagekit/pagekit_win32.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "generator/cobol/wizard/resource.h"
#include "lib/gui/dialogkit/listviewrows.h"
#include "lib/gui/window/dialogguard.h"
#include "toolkit/uiparts.h"

namespace ks::quickwiz {

// On WM_INITDIALOG a property sheet passes the page's PROPSHEETPAGE, not the bare lParam, hence
// the extra step to reach the state. A null pointer stores 0, which StateOf answers as null.
void KeepState(HWND page, LPARAM property_page) {
    const auto* sheet_page = reinterpret_cast<const PROPSHEETPAGEA*>(property_page);
    SetWindowLongPtrA(page, DWLP_USER, sheet_page != nullptr ? sheet_page->lParam : 0);
}

WizardState* StateOf(HWND page) {
    return reinterpret_cast<WizardState*>(GetWindowLongPtrA(page, DWLP_USER));
}

// A text longer than 1023 characters is cut to fit the buffer with its NUL; a number without a
// string gives an empty text.
std::string LoadText(HINSTANCE instance, int number) {
    char text[1024];
    const int length = LoadStringA(instance, static_cast<UINT>(number), text, sizeof text);
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The file dialog wants pairs of strings, each ended by a NUL, and one more NUL after the last.
// "Text|*.txt|" becomes Text, NUL, *.txt, NUL, and the NUL behind c_str() closes the list, so the
// resource string has to end in "|".
std::string LoadFilter(HINSTANCE instance, int number) {
    std::string filter = LoadText(instance, number);
    for (char& c : filter) {
        c = c == '|' ? '\0' : c;
    }
    return filter;
}

std::string ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    // One more than the length makes room for the NUL that GetWindowTextA writes: a text of 5
    // characters gets 6 bytes, and the resize to the count copied takes it back to 5. An empty
    // control gives an empty string.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(item)) + 1, '\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextA(item, text.data(), static_cast<int>(text.size()))));
    return text;
}

void SetItemText(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, text.c_str());
}

int Warn(HWND owner, const std::string& text, UINT buttons) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // An owner that keeps no state still gets its box; the caption is then looked up in the
    // program's own module.
    if (WizardState* state = StateOf(owner)) {
        instance = state->instance;
    }
    return MessageBoxA(owner, text.c_str(), LoadText(instance, IDS_CAPTION).c_str(),
                       buttons | MB_ICONWARNING);
}

void ShowQueue(HWND owner, DBCHANDLE queue) {
    KSCDisplayMsgQueueS(owner, queue);
}

INT_PTR DispatchPage(HWND page, UINT message, WPARAM w, LPARAM l, const PageHandlers& handlers) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            KeepState(page, l);
            if (handlers.init != nullptr && StateOf(page) != nullptr) {
                handlers.init(page, *StateOf(page));
            }
            return TRUE;
        }
        WizardState* state = StateOf(page);
        // Windows sends a dialog some messages, such as WM_SETFONT, before WM_INITDIALOG. No state
        // is kept yet, so they are left to the default handling and no handler sees a null state.
        if (state == nullptr) {
            return FALSE;
        }
        if (message == WM_NOTIFY) {
            // Called without a null test, unlike the other two handlers: every page has to supply
            // `notice`.
            return handlers.notice(page, *state, *reinterpret_cast<const NMHDR*>(l));
        }
        if (message == WM_COMMAND && handlers.command != nullptr) {
            return handlers.command(page, *state, LOWORD(w), HIWORD(w));
        }
        return FALSE;
    });
}

void PrepareListView(HWND list, HINSTANCE instance, std::initializer_list<ColumnSpec> columns) {
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    int at = 0;
    for (const ColumnSpec& column : columns) {
        gui::InsertListViewColumn(list, at++, LoadText(instance, column.heading), column.width);
    }
}

bool ChooseFile(HWND owner, const std::string& title, const std::string& filter, DWORD flags,
                std::size_t size, std::string& path) {
    std::vector<char> buffer(size, '\0');
    // At most size - 1 characters are copied into the zeroed buffer, so a NUL always remains; a
    // longer path is cut. `size` must be at least 1, and it also limits the name that can be
    // chosen.
    path.copy(buffer.data(), size - 1);
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = filter.c_str();
    request.lpstrFile = buffer.data();
    request.nMaxFile = static_cast<DWORD>(size);
    request.lpstrTitle = title.c_str();
    request.Flags = flags;
    // False stands for a cancel and for a failed dialog alike, such as a chosen name too long for
    // the buffer; `path` is unchanged in both cases.
    if (!GetOpenFileNameA(&request)) {
        return false;
    }
    path = buffer.data();
    return true;
}

}  // namespace ks::quickwiz
