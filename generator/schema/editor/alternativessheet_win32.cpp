// The alternatives sheet of one redefinition: one checked row per
// alternative that becomes columns; Apply or OK stores the choice.
#include <vector>

#include "generator/library/record_text.h"
#include "generator/schema/editor/editfiledescription.h"
#include "generator/schema/editor/editorresource.h"
#include "generator/schema/editor/edits/alternatives.h"
#include "generator/schema/editor/pagehelpers.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/gui/dialogkit/listviewrows.h"

namespace ks::editor {

namespace alternatives_sheet {

// A one-page property sheet lets the user check alternatives of a redefinition and writes the
// checks back to the repository. Edit owns the queue and this state and hands the page its
// address, so both must outlive the sheet. Fill builds the list, Notification records toggled
// checks in `changed`, and applying calls Store only when that is set. Fill and Store both depend
// on row n standing for alternative n + 1.
struct AlternativesState {
    HINSTANCE instance;
    PDBSCONNECTION_S repository;
    DBCHANDLE queue;
    TLMDB_FILE_S file;
    std::int32_t redefinition_index;
    bool filling = false;
    // Set by a toggled check box and cleared by Store, so Apply followed by OK without another
    // toggle writes just once.
    bool changed = false;
    // Set when the sheet is dismissed with Cancel, and turns the result of Edit into 0. Choices
    // already stored by Apply stay stored.
    bool cancelled = false;
};

void Fill(HWND page, AlternativesState& state) {
    HWND list = GetDlgItem(page, DEFGEN_EDITOR_IDC_ALTERNATIVE_LIST);
    // The check box style has to be on before any row is checked, because it gives the list the
    // state images that show the checks.
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    gui::InsertListViewColumn(list, 0, LoadText(state.instance, DEFGEN_EDITOR_IDS_ALTERNATIVES),
                              180);
    for (const NamedRow& row :
         AlternativeRows(state.queue, state.repository, state.file, state.redefinition_index)) {
        gui::AppendListViewRow(list, row.name, row.number);
    }
    for (const std::int32_t alternative : SelectedAlternatives(
             state.queue, state.repository, state.file, state.redefinition_index)) {
        // Alternatives count from 1 and rows from 0, so alternative 3 checks row 2. This needs the
        // alternatives to be numbered without gaps in list order.
        ListView_SetCheckState(list, alternative - 1, TRUE);
    }
    ShowQueue(state.instance, state.queue);
}

void Store(HWND page, AlternativesState& state) {
    HWND list = GetDlgItem(page, DEFGEN_EDITOR_IDC_ALTERNATIVE_LIST);
    std::vector<bool> checked;
    const int rows = ListView_GetItemCount(list);
    for (int row = 0; row < rows; ++row) {
        // Position decides the alternative: with rows 0 and 2 of three checked, the vector is
        // true, false, true and StoreAlternatives selects 1 and 3.
        checked.push_back(ListView_GetCheckState(list, row) != 0);
    }
    StoreAlternatives(state.queue, state.repository, state.file, state.redefinition_index, checked);
    state.changed = false;
    ShowQueue(state.instance, state.queue);
}

INT_PTR Notification(HWND page, AlternativesState& state, LPARAM lparam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    // The code is tested first because lparam points to an NMLISTVIEW only for list view
    // notifications; other ones may carry a shorter structure.
    if (header->code == LVN_ITEMCHANGED &&
        CheckToggled(*reinterpret_cast<const NMLISTVIEW*>(lparam))) {
        state.changed = true;
        PropSheet_Changed(GetParent(page), page);
        return FALSE;
    }
    if (header->code == PSN_APPLY) {
        if (state.changed) {
            Store(page, state);
        }
        // The sheet may go on even after a failed store, whose messages Store has already shown.
        return Answer(page, PSNRET_NOERROR);
    }
    if (header->code == PSN_RESET) {
        state.cancelled = true;
    }
    return FALSE;
}

INT_PTR Handle(HWND page, AlternativesState& state, UINT message, WPARAM, LPARAM lparam) {
    return message == WM_NOTIFY ? Notification(page, state, lparam) : FALSE;
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return RunPage<AlternativesState>(page, message, wparam, lparam, Fill, Handle);
}

int Edit(HINSTANCE instance, PDBSCONNECTION_S repository, const char* file_descriptor,
         const char* record, std::int32_t redefinition_index) {
    ks::dbc::OwnQueue queue;
    AlternativesState state{instance, repository, queue, {}, redefinition_index};
    // A null descriptor or record becomes an empty string, so the queries get an empty key rather
    // than a null pointer.
    ks::library::PutText(queue, state.file.FILE_DESCRIPTOR,
                         file_descriptor != nullptr ? file_descriptor : "", "file descriptor");
    ks::library::PutText(queue, state.file.RECORD, record != nullptr ? record : "", "record");
    PROPSHEETPAGEA page = Page(instance, "DEFGEN_DLG_ALTERNATIVES", PageProc, &state);
    RunPropertySheet(instance, {&page, 1}, true);
    ShowQueue(instance, queue);
    return state.cancelled ? 0 : 1;
}

}  // namespace alternatives_sheet

}  // namespace ks::editor

int EditAlternatives(TLMGENINSTANCE instance, PDBSCONNECTION_S repository,
                     const KSCHAR_T* file_descriptor, const KSCHAR_T* record,
                     std::int32_t redefinition_index) {
    return ks::GuardEntry(0, [&] {
        return ks::editor::alternatives_sheet::Edit(instance, repository, file_descriptor, record,
                                                    redefinition_index);
    });
}
