// The entry of the driver's DLL: it keeps its module handle for the window
// functions.
#include <windows.h>

#include "lib/base/platform/entryguard.h"

namespace ks::driver {

HINSTANCE module_instance = nullptr;

}  // namespace ks::driver

extern "C" BOOL WINAPI LibMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    return ks::GuardEntry(TRUE, [&] {
        if (reason == DLL_PROCESS_ATTACH) {
            ks::driver::module_instance = module;
        }
        return TRUE;
    });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    return LibMain(module, reason, reserved);
}
