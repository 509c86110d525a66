// The window tree as text, one line per window, children indented under
// their parent: class, control id, text, rectangle in the parent's client
// coordinates (the top window's size only), the style bits that decide
// behaviour, and whether it is disabled or hidden. Compared with a golden
// text it checks a window's structure without depending on its fonts.
#pragma once

#include <windows.h>

#include <string>

namespace ks::test {

std::string DumpWindowTree(HWND top);

}  // namespace ks::test
