// The system's help viewer: HtmlHelpA of the HTML Help library, loaded on
// first use and kept for the process; and gencore32's own module.
#include <mutex>

#include "generator/library/help.h"
#include "lib/base/platform/process/dynlib.h"

namespace ks::library {

namespace {

using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

HtmlHelpFunction html_help = nullptr;

HWND CallHtmlHelp(HWND window, const char* file, unsigned command, std::uintptr_t data) {
    return html_help(window, file, command, data);
}

}  // namespace

HelpViewer SystemHelpViewer() {
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        // Kept loaded for the process: a pop-up outlives the call.
        static ks::os::DynamicLibrary library;
        if (library.Load("hhctrl.ocx")) {
            html_help = library.FindFunction<HtmlHelpFunction>("HtmlHelpA");
        }
    });
    return html_help != nullptr ? CallHtmlHelp : nullptr;
}

TLMGENINSTANCE CodeModule() {
    // The module holding this code: gencore32, or the program it is linked
    // into.
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&CodeModule), &module);
    return module;
}

}  // namespace ks::library
