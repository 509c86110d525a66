// The Fields page: one checked row per field (its generate flag), and the
// field dialog that edits a field's column name and SQL type.
#include <cstring>
#include <string>
#include <vector>

#include "generator/library/record_text.h"
#include "generator/schema/editor/editorresource.h"
#include "generator/schema/editor/edits/fieldtexts.h"
#include "generator/schema/editor/edits/recordedits.h"
#include "generator/schema/editor/edits/sqltypechoices.h"
#include "generator/schema/editor/pagehelpers.h"
#include "generator/schema/editor/sheet.h"
#include "generator/schema/lookup.h"
#include "lib/gui/dialogkit/listviewrows.h"

namespace ks::editor {

namespace fields_page {

// The values are the column positions in the list, used both to insert the columns and to set
// their texts, so the order here is the order on screen.
enum Column { kField, kIndex, kColumnName, kUsage, kSqlType };

// What the field dialog shows and gives back.
struct FieldEdit {
    HINSTANCE instance;
    TLMDB_FIELD_S field;
    // Worked out by Properties beforehand, since the dialog functions are given no SheetState.
    std::string usage;
    // An entry's position is also its index in the combo box: ShowField adds the names in this
    // order and TakeField reads the selection back by it.
    std::vector<SqlTypeChoice> choices;
};

std::string TypeText(const SheetState& state, const TLMDB_FIELD_S& field) {
    return SqlTypeText(field.SQL_TYPE, field.PRECISION, field.SCALE,
                       LoadText(state.instance, DEFGEN_EDITOR_IDS_UNKNOWN));
}

std::string UsageText(const SheetState& state, const TLMDB_FIELD_S& field) {
    return CobolUsageText(field, LoadText(state.instance, DEFGEN_EDITOR_IDS_GROUP));
}

// Builds the columns, reads the fields into state.fields and adds a row for each. The rows refer
// back to that vector by position, so it must not be reordered or shortened while the list is in
// use.
void Fill(HWND page, SheetState& state) {
    HWND list = GetDlgItem(page, DEFGEN_EDITOR_IDC_FIELD_LIST);
    // The check box style has to be on before the loop sets the check states.
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    const HINSTANCE in = state.instance;
    gui::InsertListViewColumn(list, kField, LoadText(in, DEFGEN_EDITOR_IDS_FIELD), 180);
    gui::InsertListViewColumn(list, kIndex, LoadText(in, DEFGEN_EDITOR_IDS_INDEX), 40,
                              LVCFMT_RIGHT);
    gui::InsertListViewColumn(list, kColumnName, LoadText(in, DEFGEN_EDITOR_IDS_COLUMN_NAME), 180);
    gui::InsertListViewColumn(list, kUsage, LoadText(in, DEFGEN_EDITOR_IDS_COBOL_USAGE), 100);
    gui::InsertListViewColumn(list, kSqlType, LoadText(in, DEFGEN_EDITOR_IDS_SQL_TYPE), 150);
    // CollectRow appends, so fields of an earlier read would otherwise stay in front of the new
    // ones.
    state.fields.clear();
    TLMDBSelectFields(state.queue, state.repository, &state.file,
                      ks::schema::CollectRow<TLMDB_FIELD_S>, &state.fields);
    for (std::size_t at = 0; at < state.fields.size(); ++at) {
        const TLMDB_FIELD_S& field = state.fields[at];
        // The row's parameter is the field's position in state.fields. Properties and Toggled find
        // the field through it and not through the row number.
        const int row = gui::AppendListViewRow(list, field.FIELD_NAME, static_cast<LPARAM>(at));
        gui::SetListViewItemText(list, row, kIndex,
                                 field.INDEX > 0 ? std::to_string(field.INDEX) : "");
        gui::SetListViewItemText(list, row, kColumnName, field.COLUMN_NAME);
        gui::SetListViewItemText(list, row, kUsage, UsageText(state, field));
        gui::SetListViewItemText(list, row, kSqlType, TypeText(state, field));
        ListView_SetCheckState(list, row, field.GENERATE != 0);
    }
    ShowQueue(state.instance, state.queue);
}

void Record(SheetState& state, const TLMDB_FIELD_S& field) {
    RecordFieldEdit(state.queue, state.repository, *state.changes, field);
    ShowQueue(state.instance, state.queue);
}

void ShowField(HWND dialog, const FieldEdit& edit) {
    const TLMDB_FIELD_S& field = edit.field;
    SetDlgItemTextA(dialog, DEFGEN_EDITOR_IDC_FIELD_NAME, field.FIELD_NAME);
    SetDlgItemTextA(dialog, DEFGEN_EDITOR_IDC_FIELD_INDEX,
                    field.INDEX != 0 ? std::to_string(field.INDEX).c_str() : "");
    // The limit does not count the terminator: the 256-byte buffer takes 254 characters, which is
    // the width of COLUMN_NAME in CHANGED_FIELDS.
    SendDlgItemMessageA(dialog, DEFGEN_EDITOR_IDC_COLUMN_NAME, EM_LIMITTEXT,
                        sizeof field.COLUMN_NAME - 2, 0);
    SetDlgItemTextA(dialog, DEFGEN_EDITOR_IDC_COLUMN_NAME, field.COLUMN_NAME);
    SetDlgItemTextA(dialog, DEFGEN_EDITOR_IDC_COBOL_USAGE, edit.usage.c_str());
    HWND types = GetDlgItem(dialog, DEFGEN_EDITOR_IDC_SQL_TYPE);
    for (std::size_t at = 0; at < edit.choices.size(); ++at) {
        // The box has to keep the order of insertion. If it sorted the names itself, its indexes
        // would no longer match edit.choices.
        SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(edit.choices[at].name));
        // When no choice has the field's type, nothing is selected and the box stays empty.
        if (edit.choices[at].type == field.SQL_TYPE) {
            SendMessageA(types, CB_SETCURSEL, at, 0);
        }
    }
}

void TakeField(HWND dialog, FieldEdit& edit) {
    GetDlgItemTextA(dialog, DEFGEN_EDITOR_IDC_COLUMN_NAME, edit.field.COLUMN_NAME,
                    sizeof edit.field.COLUMN_NAME);
    const LRESULT chosen =
        SendDlgItemMessageA(dialog, DEFGEN_EDITOR_IDC_SQL_TYPE, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected. The field then keeps the SQL type it had, so
    // confirming the dialog does not change a type missing from the choices.
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < edit.choices.size()) {
        edit.field.SQL_TYPE = edit.choices[static_cast<std::size_t>(chosen)].type;
    }
}

INT_PTR CALLBACK FieldDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return RunEditDialog<FieldEdit, DEFGEN_EDITOR_IDC_COLUMN_NAME>(dialog, message, wparam, lparam,
                                                                   ShowField, TakeField);
}

// Edits a copy of the selected field in the dialog and, on OK, carries the result to state.fields,
// to the list row and to the change tables, in that order.
void Properties(HWND page, SheetState& state) {
    HWND list = GetDlgItem(page, DEFGEN_EDITOR_IDC_FIELD_LIST);
    const int row = SelectedRow(list);
    if (row < 0) {
        return;
    }
    // A reference into state.fields, so the assignments after the dialog change the page's own
    // field. An index outside the vector makes at() throw.
    TLMDB_FIELD_S& field =
        state.fields.at(static_cast<std::size_t>(gui::ListViewItemParameter(list, row)));
    // The edit holds a copy of the field, so cancelling leaves state.fields untouched.
    FieldEdit edit{state.instance, field, UsageText(state, field), SqlTypeChoicesFor(field)};
    // The dialog is modal and returns before this function does, so passing the address of a local
    // is enough.
    if (DialogBoxParamA(state.instance, "DEFGEN_DLG_FIELD", page, FieldDialogProc,
                        reinterpret_cast<LPARAM>(&edit)) != IDOK) {
        return;
    }
    // Just the two values the dialog edits are taken back; the generate flag belongs to the row's
    // check box.
    std::memcpy(field.COLUMN_NAME, edit.field.COLUMN_NAME, sizeof field.COLUMN_NAME);
    field.SQL_TYPE = edit.field.SQL_TYPE;
    gui::SetListViewItemText(list, row, kColumnName, field.COLUMN_NAME);
    // The text is built again from the new type, because the type also decides whether precision
    // and scale are shown.
    gui::SetListViewItemText(list, row, kSqlType, TypeText(state, field));
    Record(state, field);
}

void Toggled(HWND list, SheetState& state, int row) {
    TLMDB_FIELD_S& field =
        state.fields.at(static_cast<std::size_t>(gui::ListViewItemParameter(list, row)));
    // The flag is read from the list, which already shows the new state when LVN_ITEMCHANGED
    // arrives.
    field.GENERATE = ListView_GetCheckState(list, row) ? 1 : 0;
    Record(state, field);
}

// A properties request ends the handling with true. A toggled check box is recorded, yet the
// result stays false.
bool Handle(HWND page, SheetState& state, UINT message, WPARAM wparam, LPARAM lparam) {
    if (OnRequest<DEFGEN_EDITOR_IDC_PROPERTIES, DEFGEN_EDITOR_IDC_FIELD_LIST, Properties>(
            page, state, message, wparam, lparam)) {
        return true;
    }
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lparam);
    // For other messages lparam is no NMLISTVIEW, so the message has to be tested before the
    // pointer is used. Sender and code come next, since the fields CheckToggled is given are valid
    // just for this notification.
    if (message == WM_NOTIFY && change->hdr.idFrom == DEFGEN_EDITOR_IDC_FIELD_LIST &&
        change->hdr.code == LVN_ITEMCHANGED && CheckToggled(*change)) {
        Toggled(change->hdr.hwndFrom, state, change->iItem);
    }
    return false;
}

}  // namespace fields_page

INT_PTR CALLBACK FieldsPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return RunPage<SheetState>(page, message, wparam, lparam, fields_page::Fill,
                               HandleSheetPage<fields_page::Handle>);
}

}  // namespace ks::editor
