// Header and view, the entry images.
#include "lib/gui/files/headedview.h"

#include "lib/gui/browse/browser.h"

namespace ks::gui {

namespace {

// Puts an optional header line above a view and keeps the pictures of the entry types for everyone
// who shows them. CreateHeader makes the header and its font, the code that holds the structure
// fills in the view, and from then on Handle takes the owner's messages: a size is stored and
// passed to Layout, a new caption goes to owner and header alike. The two image lists are globals
// under one use count, so the getters return null before the first acquire and after the last
// release.
constexpr int kFirstIcon = 2100;
constexpr int kEntryTypes = 8;  // computer .. connections

HIMAGELIST small_images = nullptr;
HIMAGELIST large_images = nullptr;
int image_users = 0;

HIMAGELIST MakeImages(HINSTANCE instance, int size, int first) {
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR4 | ILC_MASK, 0, 8);
    // The numbers step by two because small and large icons alternate: with first = 2101, type 3
    // loads icon 2107.
    for (int type = 0; type < kEntryTypes; ++type) {
        HICON icon = static_cast<HICON>(
            LoadImageA(instance, MAKEINTRESOURCEA(first + 2 * type), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ImageList_ReplaceIcon(list, -1, icon);
        if (icon != nullptr) {
            // The image list keeps its own copy of the picture, and an icon loaded without
            // LR_SHARED belongs to the caller.
            DestroyIcon(icon);
        }
    }
    return list;
}

}  // namespace

HeadedView::~HeadedView() {
    if (font != nullptr) {
        DeleteObject(font);
    }
}

void HeadedView::CreateHeader(HWND owner, DWORD style, const char* text) {
    if ((style & kWithHeader) == 0) {
        return;
    }
    header = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_SUNKEN, 0, 0, 0, 0, owner, nullptr,
                             nullptr, nullptr);
    LOGFONTA description{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    // A positive height is that of the whole character cell, so 14 fits the 18-pixel line.
    description.lfHeight = 14;
    description.lfWeight = FW_NORMAL;
    font = CreateFontIndirectA(&description);
    SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// With a height of 200 the view gets 182 pixels from 18 down, or all 200 from 0 without a header.
void HeadedView::Layout() const {
    const int top = header != nullptr ? kHeaderHeight : 0;
    if (header != nullptr) {
        MoveWindow(header, 0, 0, width, kHeaderHeight, TRUE);
    }
    MoveWindow(view, 0, top, width, height - top, TRUE);
}

bool HeadedView::Handle(HWND owner, UINT message, WPARAM w, LPARAM l, LRESULT& result) {
    switch (message) {
    case WM_SIZE:
        width = LOWORD(l);
        height = HIWORD(l);
        Layout();
        result = 0;
        return true;
    case WM_SETTEXT:
        // The default procedure stores the text as the owner's own; the header only mirrors it.
        result = DefWindowProcA(owner, message, w, l);
        if (header != nullptr) {
            SetWindowTextA(header, reinterpret_cast<const char*>(l));
        }
        return true;
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        // A system colour brush belongs to the system, so nobody has to delete it.
        result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_MENU));
        return true;
    default:
        return false;
    }
}

void AcquireEntryImages(HINSTANCE instance) {
    if (image_users++ == 0) {
        small_images = MakeImages(instance, 16, kFirstIcon);
        large_images = MakeImages(instance, 32, kFirstIcon + 1);
    }
}

void ReleaseEntryImages() {
    // The test for zero comes first so that a surplus release can't drive the count below zero.
    if (image_users == 0 || --image_users > 0) {
        return;
    }
    for (HIMAGELIST* list : {&small_images, &large_images}) {
        if (*list != nullptr) {
            ImageList_Destroy(*list);
            *list = nullptr;
        }
    }
}

HIMAGELIST SmallEntryImages() { return small_images; }

HIMAGELIST LargeEntryImages() { return large_images; }

HINSTANCE ClassInstanceOf(HWND window) {
    return reinterpret_cast<HINSTANCE>(GetClassLongPtrA(window, GCLP_HMODULE));
}

std::string LoadText(HINSTANCE instance, UINT id) {
    char text[1024] = "";
    LoadStringA(instance, id, text, sizeof text);
    return text;
}

}  // namespace ks::gui
