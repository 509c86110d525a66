#include "generator/cobol/wizard/program/toolkitcalls_win32.h"

#include <windows.h>

// uiparts32 exports its entries only under the decorated names of the
// standard calling convention; the import library names them so.
extern "C" int WINAPI ImportedInitControls() __asm__("_KSCInitControlsS@0");

namespace ks::quickwiz {

bool InitToolkitControls() {
    return ImportedInitControls() != 0;
}

}  // namespace ks::quickwiz
