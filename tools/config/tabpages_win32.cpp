// Tab pages and centring, shared by the main dialog and the type-mapping
// dialog.
#include <windows.h>

#include <commctrl.h>

#include "generator/library/tlmgen.h"
#include "tools/config/configstate_win32.h"

namespace ks::config {

// Wraps the Windows messages that fill lists and tabs, switch pages and show control help, with
// texts taken from the resource module in State(). CreateTabPages makes one window per descriptor,
// in tab order, and ShowSelectedPage relies on that order to match the selected tab with its
// window. ResourceText gives at most 511 characters, and an empty string when the id cannot be
// loaded.
std::string ResourceText(int id) {
    char text[512] = {};
    LoadStringA(State().resources, static_cast<UINT>(id), text, sizeof text);
    return text;
}

void AddListColumn(HWND list, int index, int text_id, int width) {
    std::string text = ResourceText(text_id);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text.data();
    column.cx = width;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
}

std::vector<HWND> CreateTabPages(HWND tab, const std::vector<PageDescriptor>& pages) {
    for (std::size_t at = 0; at < pages.size(); ++at) {
        std::string title = ResourceText(pages[at].title_id).substr(0, 99);
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = title.data();
        SendMessageA(tab, TCM_INSERTITEMA, at, reinterpret_cast<LPARAM>(&item));
    }
    // The display area once the tabs are in.
    RECT area;
    GetWindowRect(tab, &area);
    // Screen coordinates become ones relative to the tab control, which the pages have as parent.
    OffsetRect(&area, -area.left, -area.top);
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    std::vector<HWND> windows;
    for (const PageDescriptor& page : pages) {
        HWND window = CreateDialogParamA(State().resources, MAKEINTRESOURCEA(page.template_id), tab,
                                         page.procedure, reinterpret_cast<LPARAM>(page.options));
        SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left + 1,
                     area.bottom - area.top + 1, SWP_NOZORDER | SWP_NOACTIVATE);
        // The list is empty only for the first page, so just that one starts visible.
        ShowWindow(window, windows.empty() ? SW_SHOW : SW_HIDE);
        windows.push_back(window);
    }
    return windows;
}

int ShowSelectedPage(HWND tab, const std::vector<HWND>& pages) {
    // With no tab selected this is -1, which hides all pages and is returned as it is.
    const int selected = static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
    for (std::size_t at = 0; at < pages.size(); ++at) {
        ShowWindow(pages[at], static_cast<int>(at) == selected ? SW_SHOW : SW_HIDE);
    }
    return selected;
}

void ShowPopup(PopupSet set, const HELPINFO& help) {
    // Only for a window is iCtrlId a control id; for a menu item it is a menu id.
    if (help.iContextType != HELPINFO_WINDOW) {
        return;
    }
    if (const std::optional<std::string_view> text = PopupText(set, help.iCtrlId)) {
        // A view need not end in a null, so the text is copied for the C call.
        const std::string shown(*text);
        TLMGENHelpToolTipText(static_cast<HWND>(help.hItemHandle), &help.MousePos, shown.c_str());
    }
}

void SelectListRow(HWND list, int row) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // The message takes the row from wparam, so iItem stays unset.
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

}  // namespace ks::config
