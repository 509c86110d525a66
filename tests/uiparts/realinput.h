// Real keyboard and mouse input (SendInput), as a user gives it: it goes to
// the active window and the window under the cursor, through the thread's
// input queue and every hook on the way. Tests that use it run alone (ctest
// test uiparts_input): another program's window could take the input away.
#pragma once

#include <windows.h>

namespace ks::test {

inline void InputKey(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

inline void PressKey(WORD key) {
    InputKey(key, false);
    InputKey(key, true);
}

inline void InputMouse(POINT at, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    SendInput(1, &input, sizeof input);
}

inline void MouseTo(POINT at) { InputMouse(at, 0); }

inline void ClickAt(POINT at) {
    MouseTo(at);
    InputMouse(at, MOUSEEVENTF_LEFTDOWN);
    InputMouse(at, MOUSEEVENTF_LEFTUP);
}

}  // namespace ks::test
