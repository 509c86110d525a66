// The File page: the record's descriptor and name, and the schema, table
// name and prefix flag of the table it becomes.
#include <string>

#include "generator/library/record_text.h"
#include "generator/schema/editor/editorresource.h"
#include "generator/schema/editor/pagehelpers.h"
#include "generator/schema/editor/sheet.h"

namespace ks::editor {

namespace file_page {

// Moves a file record between one sheet page and the shared SheetState, writing each edit into
// state.file as its notification arrives rather than when the sheet closes. Fill runs from
// WM_INITDIALOG, while the state's filling flag keeps the controls' own notifications from
// reaching Handle. Afterwards Handle sorts WM_COMMAND messages by control and code and passes
// schema changes to SchemaChosen or SchemaTyped. The schema combo box relies on fixed positions:
// entry 0 is no schema, entry 1 the default schema, and entry 2, when present, a name.
constexpr int kTypedSchema = 2;

// The extra char makes room for the null that GetWindowTextA writes. The reported length can
// exceed the real one, so the text is cut at the first null; an empty control gives an empty
// string.
std::string TextOf(HWND window) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(text.find('\0'));
    return text;
}

void Fill(HWND page, SheetState& state) {
    SetDlgItemTextA(page, DEFGEN_EDITOR_IDC_FILE_DESCRIPTOR, state.file.FILE_DESCRIPTOR);
    SetDlgItemTextA(page, DEFGEN_EDITOR_IDC_RECORD, state.file.RECORD);
    HWND schema = GetDlgItem(page, DEFGEN_EDITOR_IDC_SCHEMA);
    // Limits typing to two less than the array size, so an array of 10 would take 8 characters and
    // keep room for the null.
    SendMessageA(schema, CB_LIMITTEXT, sizeof state.file.SCHEMA_NAME - 2, 0);
    // These two go in before any name, because SchemaChosen tells the entries apart by position
    // alone.
    for (const UINT id : {DEFGEN_EDITOR_IDS_NO_SCHEMA, DEFGEN_EDITOR_IDS_DEFAULT_SCHEMA}) {
        SendMessageA(schema, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(LoadText(state.instance, id).c_str()));
    }
    const std::string usage = state.file.SCHEMA_USAGE;
    if (state.file.SCHEMA_NAME[0] != '\0') {
        SendMessageA(schema, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state.file.SCHEMA_NAME));
    }
    if (usage == "NONE") {
        SendMessageA(schema, CB_SETCURSEL, 0, 0);
    } else if (usage == "DEFAULT") {
        SendMessageA(schema, CB_SETCURSEL, 1, 0);
    } else {
        // Any other usage, including the empty one that SetSchemaName leaves, means that the name
        // itself counts.
        SetWindowTextA(schema, state.file.SCHEMA_NAME);
    }
    SendDlgItemMessageA(page, DEFGEN_EDITOR_IDC_TABLE_NAME, EM_LIMITTEXT,
                        sizeof state.file.TABLE_NAME - 2, 0);
    SetDlgItemTextA(page, DEFGEN_EDITOR_IDC_TABLE_NAME, state.file.TABLE_NAME);
    CheckDlgButton(
        page, DEFGEN_EDITOR_IDC_PREFIX_TABLE_NAME,
        std::string(state.file.PREFIX_TABLE_NAME) == "YES" ? BST_CHECKED : BST_UNCHECKED);
    ShowQueue(state.instance, state.queue);
}

// Clearing the usage is what makes the name count: a leftover "NONE" or "DEFAULT" would win over
// it when Fill next runs.
void SetSchemaName(SheetState& state, const std::string& name) {
    ks::library::PutText(state.queue, state.file.SCHEMA_NAME, name, "schema name");
    state.file.SCHEMA_USAGE[0] = '\0';
}

void SchemaChosen(HWND schema, SheetState& state) {
    // Without a selection this is CB_ERR (-1), which matches no branch and leaves the record as it
    // is.
    const LRESULT chosen = SendMessageA(schema, CB_GETCURSEL, 0, 0);
    if (chosen == 0) {
        ks::library::PutText(state.queue, state.file.SCHEMA_USAGE, "NONE", "schema usage");
    } else if (chosen == 1) {
        ks::library::PutText(state.queue, state.file.SCHEMA_USAGE, "DEFAULT", "schema usage");
    } else if (chosen == kTypedSchema) {
        // The name is read from the list entry, since the edit field still holds the old text
        // while CBN_SELCHANGE is handled.
        std::string name(
            static_cast<std::size_t>(SendMessageA(schema, CB_GETLBTEXTLEN, kTypedSchema, 0)) + 1,
            '\0');
        SendMessageA(schema, CB_GETLBTEXT, kTypedSchema, reinterpret_cast<LPARAM>(name.data()));
        name.resize(name.find('\0'));
        SetSchemaName(state, name);
    }
}

// A typed name replaces the third entry.
void SchemaTyped(HWND schema, SheetState& state) {
    const std::string name = TextOf(schema);
    SetSchemaName(state, name);
    // The old name has to go before the new one is appended, so that the new one lands at position
    // 2 and the list never grows with each keystroke.
    if (SendMessageA(schema, CB_GETCOUNT, 0, 0) > kTypedSchema) {
        SendMessageA(schema, CB_DELETESTRING, kTypedSchema, 0);
    }
    SendMessageA(schema, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

bool Handle(HWND page, SheetState& state, UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_COMMAND) {
        return false;
    }
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    if (id == DEFGEN_EDITOR_IDC_SCHEMA && code == CBN_SELCHANGE) {
        SchemaChosen(GetDlgItem(page, id), state);
    } else if (id == DEFGEN_EDITOR_IDC_SCHEMA && code == CBN_EDITCHANGE) {
        SchemaTyped(GetDlgItem(page, id), state);
    } else if (id == DEFGEN_EDITOR_IDC_TABLE_NAME && code == EN_CHANGE) {
        ks::library::PutText(state.queue, state.file.TABLE_NAME, TextOf(GetDlgItem(page, id)),
                             "table name");
    } else if (id == DEFGEN_EDITOR_IDC_PREFIX_TABLE_NAME && code == BN_CLICKED) {
        const bool prefix = IsDlgButtonChecked(page, id) == BST_CHECKED;
        ks::library::PutText(state.queue, state.file.PREFIX_TABLE_NAME, prefix ? "YES" : "NO",
                             "prefix flag");
    }
    // False even for handled commands: they need no answer, and WM_NOTIFY still has to reach
    // SheetNotification through HandleSheetPage.
    return false;
}

}  // namespace file_page

INT_PTR CALLBACK FilePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return RunPage<SheetState>(page, message, wparam, lparam, file_page::Fill,
                               HandleSheetPage<file_page::Handle>);
}

}  // namespace ks::editor
