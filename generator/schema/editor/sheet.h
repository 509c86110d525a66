// The state of the editor's property sheet, shared by its four pages
// (Windows), and the pages' dialog procedures.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "generator/repository/tlmdb.h"
#include "generator/schema/editor/edits/changetables.h"
#include "generator/schema/editor/pagehelpers.h"

namespace ks::editor {

struct SheetState {
    HINSTANCE instance = nullptr;
    PDBSCONNECTION_S repository = nullptr;
    DBCHANDLE queue = nullptr;
    ChangeTables* changes = nullptr;
    // The file record as the user edits it, and as it was read before the
    // sheet was shown.
    TLMDB_FILE_S file{};
    TLMDB_FILE_S as_read{};
    // The rows of the Fields and Keys pages; a row's item data is its
    // position here, so that sequences and types keep their full width.
    std::vector<TLMDB_FIELD_S> fields;
    std::vector<TLMDB_KEY_S> keys;
    HIMAGELIST redefinition_icons = nullptr;
    HIMAGELIST key_icons = nullptr;
    // Set while a page fills its controls: their notifications are no edits.
    bool filling = false;
    // Set when the sheet is closed with OK.
    bool ok = false;
};

INT_PTR CALLBACK FilePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK FieldsPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK RedefinitionsPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK KeysPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// What every page does with the sheet's notifications: OK sets `ok`.
// True when `message` was one of them.
bool SheetNotification(HWND page, SheetState& state, LPARAM lparam);

// A sheet page's handler: `Handle` first, then the sheet's notifications.
template <bool (*Handle)(HWND, SheetState&, UINT, WPARAM, LPARAM)>
INT_PTR HandleSheetPage(HWND page, SheetState& state, UINT message, WPARAM wparam, LPARAM lparam) {
    if (Handle(page, state, message, wparam, lparam)) {
        return TRUE;
    }
    return message == WM_NOTIFY && SheetNotification(page, state, lparam);
}

// A handler that runs `Act` when the page's `Button` is clicked or its list
// `List` double-clicked.
template <int Button, int List, void (*Act)(HWND, SheetState&)>
bool OnRequest(HWND page, SheetState& state, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!AsksFor(message, wparam, lparam, Button, List)) {
        return false;
    }
    Act(page, state);
    return message == WM_COMMAND;
}

}  // namespace ks::editor
