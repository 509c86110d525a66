// The library's entry for the attach and detach notices: it keeps the
// module handle and always answers success.

#include <windows.h>

namespace {

HINSTANCE module_handle = nullptr;

}  // namespace

extern "C" BOOL WINAPI LibMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        module_handle = instance;
    }
    return TRUE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return LibMain(instance, reason, reserved);
}
