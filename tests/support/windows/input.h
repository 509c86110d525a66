// Real keyboard and mouse input (SendInput) for the input tests: it goes to
// the active window as a user's would, through the message loop of the
// program under test. Such tests run alone (tests/README.md).
#pragma once

#include <windows.h>

#include <string_view>

namespace ks::test {

// One key down or up.
void SendKey(WORD key, bool up);
// A key pressed and released.
void PressKey(WORD key);
// Letters, digits and the signs of the keyboard's layout, typed key by key
// (with Shift where the layout needs it).
void TypeKeys(std::string_view text);
// The mouse moved to, or clicked at, a point of the screen.
void MouseTo(POINT at);
void ClickAt(POINT at);
// A left click at the centre of a window.
void ClickOn(HWND window);
// The control that has the keyboard focus on `window`'s thread; null when
// none has it.
HWND FocusOf(HWND window);

}  // namespace ks::test
