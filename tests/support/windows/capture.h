// A window's image as it is drawn, captured in process from the screen
// (BitBlt) once its drawing has settled. Called from the driver thread.
#pragma once

#include <windows.h>

#include "tests/support/windows/image.h"

namespace ks::test {

Image CaptureWindow(HWND window);

}  // namespace ks::test
