// Measuring control texts in their fonts.
#include "tests/support/windows/clipped.h"

#include <cstdio>

#include "tests/support/windows/driver.h"

namespace ks::test {

namespace {

struct Room {
    int width;   // width the text may take
    bool wraps;  // the control breaks lines at words
};

// What part of a control's client area its text may take, by class and style;
// false for controls that show no label.
bool RoomFor(HWND control, const RECT& client, Room& room) {
    const std::string name = ClassOf(control);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    const int width = client.right - client.left;
    if (name == "Static") {
        const LONG kind = style & SS_TYPEMASK;
        if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP &&
            kind != SS_SIMPLE) {
            return false;
        }
        room = {width, kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT};
        return true;
    }
    if (name == "Button") {
        const LONG kind = style & BS_TYPEMASK;
        if (kind == BS_GROUPBOX) {
            room = {width - 16, false};  // the label sits in the frame's top line, inset on both sides
        } else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
                   kind == BS_AUTO3STATE || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
            room = {width - GetSystemMetrics(SM_CXMENUCHECK) - 4, (style & BS_MULTILINE) != 0};
        } else if ((style & (BS_BITMAP | BS_ICON)) != 0) {
            return false;
        } else {
            room = {width - 4, (style & BS_MULTILINE) != 0};  // inside the push button's edges
        }
        return true;
    }
    return false;
}

BOOL CALLBACK Check(HWND control, LPARAM param) {
    auto* found = reinterpret_cast<std::vector<std::string>*>(param);
    RECT client{};
    GetClientRect(control, &client);
    Room room{};
    const std::string text = TextOf(control);
    if (text.empty() || !IsWindowVisible(control) || !RoomFor(control, client, room)) {
        return TRUE;
    }
    HDC dc = GetDC(control);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    RECT needed{0, 0, room.wraps ? room.width : 0, 0};
    const UINT format = DT_CALCRECT | (room.wraps ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &needed, format);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const int height = client.bottom - client.top;
    if (needed.right > room.width || needed.bottom > height) {
        char line[512];
        std::snprintf(line, sizeof line, "#%d \"%s\" needs %ldx%ld in %dx%d", GetDlgCtrlID(control),
                      text.c_str(), needed.right, needed.bottom, room.width, height);
        found->emplace_back(line);
    }
    return TRUE;
}

}  // namespace

std::vector<std::string> ClippedTexts(HWND top) {
    std::vector<std::string> found;
    EnumChildWindows(top, Check, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace ks::test
