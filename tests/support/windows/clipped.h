// The "no clipped text" check: the text of every static, button and label
// below a window fits its rectangle when drawn in the control's own font.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ks::test {

// One line per control whose text does not fit ("#id \"text\" needs WxH in
// WxH"); empty when all fit.
std::vector<std::string> ClippedTexts(HWND top);

}  // namespace ks::test
