/*
 * Injects key and mouse events with SendInput and looks up which control has the focus. Key
 * presses, typed text and clicks are built from single down and up events sent in order. SendInput
 * returns before the target has handled them, so a caller must wait for the effect.
 */
#include "tests/support/windows/input.h"

namespace ks::test {

namespace {

void SendMouse(POINT at, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute moves run from 0 to 65535 across the primary screen: on one 1920 wide, x = 1919
    // gives 65535.
    input.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    SendInput(1, &input, sizeof input);
}

}  // namespace

void SendKey(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

void PressKey(WORD key) {
    SendKey(key, false);
    SendKey(key, true);
}

void TypeKeys(std::string_view text) {
    for (char c : text) {
        // The low byte is the key and 0x100 means Shift: A gives 0x141, so Shift is held around
        // key 0x41.
        const SHORT scan = VkKeyScanA(c);
        const bool shifted = (scan & 0x100) != 0;
        if (shifted) {
            SendKey(VK_SHIFT, false);
        }
        PressKey(static_cast<WORD>(scan & 0xFF));
        if (shifted) {
            SendKey(VK_SHIFT, true);
        }
    }
}

void MouseTo(POINT at) {
    SendMouse(at, 0);
}

void ClickAt(POINT at) {
    MouseTo(at);
    SendMouse(at, MOUSEEVENTF_LEFTDOWN);
    SendMouse(at, MOUSEEVENTF_LEFTUP);
}

void ClickOn(HWND window) {
    RECT box{};
    GetWindowRect(window, &box);
    ClickAt({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
}

// GetFocus would see the calling thread alone, so the window's thread is asked by its id.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus
                                                                              : nullptr;
}

}  // namespace ks::test
