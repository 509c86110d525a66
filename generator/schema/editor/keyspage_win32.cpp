// The Keys page: one row per key of the file descriptor, and the key
// dialog that edits a key's index name.
#include <cstring>
#include <string>

#include "generator/schema/editor/editorresource.h"
#include "generator/schema/editor/edits/recordedits.h"
#include "generator/schema/editor/pagehelpers.h"
#include "generator/schema/editor/sheet.h"
#include "generator/schema/lookup.h"
#include "lib/gui/dialogkit/listviewrows.h"

namespace ks::editor {

namespace keys_page {

// Loads the keys of the file descriptor into state.keys and shows each as a list row whose item
// parameter is the key's position in that vector. Properties follows the parameter back to the key
// and lets the dialog work on a KeyEdit copy. Only after OK does the index name reach state.keys,
// the row and RecordKeyEdit. RunEditDialog calls ShowKey when the dialog opens and TakeKey on OK.
// The enumerators are column positions, used both to insert the columns and to set cell texts, so
// the two must stay in step.
enum Column { kKey, kNumber, kUnique, kIndexName };

// What the key dialog shows and gives back.
struct KeyEdit {
    // Display text only: it may be the placeholder for an unnamed key, so it is never copied back
    // into KEY_NAME.
    std::string shown_name;
    // A copy of the key, so that Cancel leaves the one in state.keys untouched.
    TLMDB_KEY_S key;
};

std::string ShownName(const SheetState& state, const TLMDB_KEY_S& key) {
    return key.KEY_NAME[0] != '\0' ? std::string(key.KEY_NAME)
                                   : LoadText(state.instance, DEFGEN_EDITOR_IDS_UNNAMED);
}

void Fill(HWND page, SheetState& state) {
    HWND list = GetDlgItem(page, DEFGEN_EDITOR_IDC_KEY_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    ListView_SetImageList(list, state.key_icons, LVSIL_SMALL);
    const HINSTANCE in = state.instance;
    gui::InsertListViewColumn(list, kKey, LoadText(in, DEFGEN_EDITOR_IDS_KEY), 180);
    gui::InsertListViewColumn(list, kNumber, LoadText(in, DEFGEN_EDITOR_IDS_NUMBER), 60,
                              LVCFMT_RIGHT);
    gui::InsertListViewColumn(list, kUnique, LoadText(in, DEFGEN_EDITOR_IDS_UNIQUE), 60);
    gui::InsertListViewColumn(list, kIndexName, LoadText(in, DEFGEN_EDITOR_IDS_INDEX_NAME), 180);
    state.keys.clear();
    TLMDBSelectKeys(state.queue, state.repository, state.file.FILE_DESCRIPTOR,
                    ks::schema::CollectRow<TLMDB_KEY_S>, &state.keys);
    const std::string yes = LoadText(in, DEFGEN_EDITOR_IDS_YES);
    const std::string no = LoadText(in, DEFGEN_EDITOR_IDS_NO);
    // The vector is complete before the first row is added, so each position stored as an item
    // parameter stays valid.
    for (std::size_t at = 0; at < state.keys.size(); ++at) {
        const TLMDB_KEY_S& key = state.keys[at];
        const int row =
            gui::AppendListViewRow(list, ShownName(state, key), static_cast<LPARAM>(at), 0);
        gui::SetListViewItemText(list, row, kNumber, std::to_string(key.SEQUENCE));
        gui::SetListViewItemText(list, row, kUnique, key.UNIQUE != 0 ? yes : no);
        gui::SetListViewItemText(list, row, kIndexName, key.INDEX_NAME);
    }
    ShowQueue(state.instance, state.queue);
}

void ShowKey(HWND dialog, const KeyEdit& edit) {
    SetDlgItemTextA(dialog, DEFGEN_EDITOR_IDC_KEY_NAME, edit.shown_name.c_str());
    SetDlgItemTextA(dialog, DEFGEN_EDITOR_IDC_KEY_NUMBER,
                    std::to_string(edit.key.SEQUENCE).c_str());
    SendDlgItemMessageA(dialog, DEFGEN_EDITOR_IDC_INDEX_NAME, EM_LIMITTEXT,
                        sizeof edit.key.INDEX_NAME - 2, 0);
    SetDlgItemTextA(dialog, DEFGEN_EDITOR_IDC_INDEX_NAME, edit.key.INDEX_NAME);
}

// Runs only on OK, before the dialog window is gone. The size passed includes the null, so the
// text always ends within the array; an empty field gives an empty index name.
void TakeKey(HWND dialog, KeyEdit& edit) {
    GetDlgItemTextA(dialog, DEFGEN_EDITOR_IDC_INDEX_NAME, edit.key.INDEX_NAME,
                    sizeof edit.key.INDEX_NAME);
}

// No required field is named, so OK stays enabled while the index name is empty.
INT_PTR CALLBACK KeyDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return RunEditDialog<KeyEdit>(dialog, message, wparam, lparam, ShowKey, TakeKey);
}

void Properties(HWND page, SheetState& state) {
    HWND list = GetDlgItem(page, DEFGEN_EDITOR_IDC_KEY_LIST);
    const int row = SelectedRow(list);
    if (row < 0) {
        return;
    }
    // A reference into state.keys, so the copy after OK changes the stored key itself; at() throws
    // if the parameter is out of range.
    TLMDB_KEY_S& key =
        state.keys.at(static_cast<std::size_t>(gui::ListViewItemParameter(list, row)));
    KeyEdit edit{ShownName(state, key), key};
    // The address of the local edit may be passed because the call returns only once the dialog
    // has ended. Cancel and a dialog that could not be created both differ from IDOK and change
    // nothing.
    if (DialogBoxParamA(state.instance, "DEFGEN_DLG_KEY", page, KeyDialogProc,
                        reinterpret_cast<LPARAM>(&edit)) != IDOK) {
        return;
    }
    // Must come before RecordKeyEdit, which is handed this key and has to see the new index name.
    std::memcpy(key.INDEX_NAME, edit.key.INDEX_NAME, sizeof key.INDEX_NAME);
    gui::SetListViewItemText(list, row, kIndexName, key.INDEX_NAME);
    RecordKeyEdit(state.queue, state.repository, *state.changes, key);
    ShowQueue(state.instance, state.queue);
}

}  // namespace keys_page

INT_PTR CALLBACK KeysPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    using keys_page::Properties;
    return RunPage<SheetState>(
        page, message, wparam, lparam, keys_page::Fill,
        HandleSheetPage<
            OnRequest<DEFGEN_EDITOR_IDC_PROPERTIES, DEFGEN_EDITOR_IDC_KEY_LIST, Properties>>);
}

}  // namespace ks::editor
