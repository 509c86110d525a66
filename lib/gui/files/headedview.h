// What the directory tree and the file list share: a view control under an
// optional sunken header line of 18 pixels, the header's font and colours,
// and the image lists of the entry types (image = entry type - 1).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace ks::gui {

// Style bit of the tree and the file list: show a header.
constexpr DWORD kWithHeader = 0x0001;
constexpr int kHeaderHeight = 18;

struct HeadedView {
    HWND header = nullptr;
    HWND view = nullptr;
    HFONT font = nullptr;
    int width = 0;
    int height = 0;

    HeadedView() = default;
    HeadedView(const HeadedView&) = delete;
    HeadedView& operator=(const HeadedView&) = delete;
    ~HeadedView();

    // Creates the header (with `text`) when the style asks for one.
    void CreateHeader(HWND owner, DWORD style, const char* text);
    void Layout() const;
    // WM_SIZE, WM_SETTEXT and WM_CTLCOLORSTATIC; true when `message` was one
    // of them, with its answer in `result`.
    bool Handle(HWND owner, UINT message, WPARAM w, LPARAM l, LRESULT& result);
};

// The image lists of the entry types, from the icons of `instance`: 16 by 16
// pixels from 2100, 2102, ... 2114, 32 by 32 from 2101, ... 2115. Each
// module that shows them acquires them at its start-up and releases them
// at its end; the last release destroys them.
void AcquireEntryImages(HINSTANCE instance);
void ReleaseEntryImages();
HIMAGELIST SmallEntryImages();
HIMAGELIST LargeEntryImages();

// The module of a window's class: the toolkit's, whoever created the window.
HINSTANCE ClassInstanceOf(HWND window);
// String `id` of `instance` (empty when missing).
std::string LoadText(HINSTANCE instance, UINT id);

}  // namespace ks::gui
