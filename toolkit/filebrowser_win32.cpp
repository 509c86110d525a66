// The exports of the file list, the file browser and drag tracking.
#include "lib/base/platform/entryguard.h"
#include "lib/gui/files/dragtrack.h"
#include "lib/gui/files/filebrowser.h"
#include "toolkit/module.h"
#include "toolkit/uiparts.h"

// Exports the file list, the file browser and the start of a drag, adding the toolkit's module
// instance and message title where ks::gui wants them. The file list's creation runs its own
// start-up, while the file browser's does not.
int WINAPI KSCInitFileListS() {
    return ks::GuardEntry(0, [] {
        return ks::gui::InitFileList(ks::toolkit::ModuleInstance(), ks::toolkit::MessageTitle()) ? 1 : 0;
    });
}

int WINAPI KSCTerminateFileListS() {
    return ks::GuardEntry(1, [] {
        ks::gui::TerminateFileList(ks::toolkit::ModuleInstance());
        return 1;
    });
}

HWND WINAPI KSCCreateFileListS(HWND hwndParent, DWORD dwStyle) {
    return ks::GuardEntry(static_cast<HWND>(nullptr), [&]() -> HWND {
        // Start-up is repeated for each list created; a failure ends in a null window before
        // CreateFileList is reached.
        if (KSCInitFileListS() == 0) {
            return nullptr;
        }
        return ks::gui::CreateFileList(ks::toolkit::ModuleInstance(), hwndParent, dwStyle);
    });
}

int WINAPI KSCSetFileListPathS(HWND hwndList, const char* pszPath) {
    return ks::GuardEntry(1, [&] {
        ks::gui::SetFileListPath(hwndList, pszPath);
        return 1;
    });
}

int WINAPI KSCInitFileBrowserS() {
    return ks::GuardEntry(0, [] { return ks::gui::InitFileBrowser(ks::toolkit::ModuleInstance()) ? 1 : 0; });
}

int WINAPI KSCTerminateFileBrowserS() {
    return ks::GuardEntry(1, [] {
        ks::gui::TerminateFileBrowser(ks::toolkit::ModuleInstance());
        return 1;
    });
}

// Makes no start-up call, unlike KSCCreateFileListS, so a failed KSCInitFileBrowserS has to be
// noticed by the caller.
HWND WINAPI KSCCreateFileBrowserS(HWND hwndParent) {
    return ks::GuardEntry(static_cast<HWND>(nullptr), [&] {
        return ks::gui::CreateFileBrowser(ks::toolkit::ModuleInstance(), hwndParent);
    });
}

int WINAPI KSCBeginDragS(HWND hwnd, PKSCDRAGINFO pInfo) {
    // The null test comes first because *pInfo is dereferenced for the call; a null pInfo
    // therefore gives 0 without reaching BeginDrag.
    return ks::GuardEntry(0, [&] { return pInfo != nullptr && ks::gui::BeginDrag(hwnd, *pInfo) ? 1 : 0; });
}
