// quickwiz32 as a whole: its start, the wizard, and its stop.
#pragma once

#include <windows.h>

namespace ks::quickwiz {

// Runs the program on `instance`'s resources: 0 when the wizard ran, 1 when
// it could not start (no message queue or no work data source).
int RunQuickWiz(HINSTANCE instance);

}  // namespace ks::quickwiz
