// The directory tree's exports.
#include "lib/base/platform/entryguard.h"
#include "lib/gui/files/directorytree.h"
#include "toolkit/module.h"
#include "toolkit/uiparts.h"

// Exports the directory tree's start-up, shutdown, creation and child selection, with the
// toolkit's module instance supplied on the caller's behalf. Creation runs the start-up itself, so
// a caller need not do so first.
int WINAPI KSCInitDirectoryTreeS() {
    return ks::GuardEntry(0, [] {
        return ks::gui::InitDirectoryTree(ks::toolkit::ModuleInstance(), ks::toolkit::MessageTitle()) ? 1 : 0;
    });
}

int WINAPI KSCTerminateDirectoryTreeS() {
    return ks::GuardEntry(1, [] {
        ks::gui::TerminateDirectoryTree(ks::toolkit::ModuleInstance());
        return 1;
    });
}

HWND WINAPI KSCCreateDirectoryTreeS(HWND hwndParent, DWORD dwStyle) {
    return ks::GuardEntry(static_cast<HWND>(nullptr), [&]() -> HWND {
        // Runs for every tree created, so InitDirectoryTree has to stand being repeated. If it
        // fails, the caller gets a null window and no creation is tried.
        if (KSCInitDirectoryTreeS() == 0) {
            return nullptr;
        }
        return ks::gui::CreateDirectoryTree(ks::toolkit::ModuleInstance(), hwndParent, dwStyle);
    });
}

int WINAPI KSCSelectDirectoryTreeChildS(HWND hwndTree, HTREEITEM hParent, const char* pszName) {
    return ks::GuardEntry(1, [&] {
        ks::gui::SelectDirectoryTreeChild(hwndTree, hParent, pszName);
        return 1;
    });
}
