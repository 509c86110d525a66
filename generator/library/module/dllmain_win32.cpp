// The Windows loader's entry hands its notices to LibMain.
#include <windows.h>

#include "generator/library/tlmgen.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return LibMain(instance, reason, reserved);
}
