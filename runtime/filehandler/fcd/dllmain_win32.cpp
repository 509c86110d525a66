// The Windows loader's entry hands process attach to LibMain.
#include <windows.h>

#include "runtime/filehandler/fcd/entry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return LibMain(instance, reason, reserved);
}
