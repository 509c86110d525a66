// The Redefinitions page: one row per redefinition of the record; Modify
// or a double click opens the alternatives sheet of the chosen one.
#include "generator/schema/editor/editfiledescription.h"
#include "generator/schema/editor/editorresource.h"
#include "generator/schema/editor/edits/alternatives.h"
#include "generator/schema/editor/pagehelpers.h"
#include "generator/schema/editor/sheet.h"
#include "lib/gui/dialogkit/listviewrows.h"

namespace ks::editor {

namespace redefinitions_page {

// Lists the record's redefinitions and opens the chosen one in a sheet of its own. Fill stores
// each redefinition's number as the item parameter of its row, and Modify reads it back from the
// selected row, so the visible name never has to identify anything. Both work on the shared
// SheetState but leave its file record unchanged.
void Fill(HWND page, SheetState& state) {
    HWND list = GetDlgItem(page, DEFGEN_EDITOR_IDC_REDEFINITION_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    ListView_SetImageList(list, state.redefinition_icons, LVSIL_SMALL);
    gui::InsertListViewColumn(list, 0, LoadText(state.instance, DEFGEN_EDITOR_IDS_REDEFINITIONS),
                              180);
    for (const NamedRow& row : RedefinitionRows(state.queue, state.repository, state.file)) {
        gui::AppendListViewRow(list, row.name, row.number, 0);
    }
    ShowQueue(state.instance, state.queue);
}

void Modify(HWND page, SheetState& state) {
    HWND list = GetDlgItem(page, DEFGEN_EDITOR_IDC_REDEFINITION_LIST);
    const int row = SelectedRow(list);
    // Without a selected row, SelectedRow gives -1 and the request is dropped.
    if (row >= 0) {
        // The new sheet gets the repository and the record's key, but neither this sheet's queue
        // nor its change tables. The cast brings the pointer-wide item parameter back to the
        // 32-bit redefinition number.
        EditAlternatives(state.instance, state.repository, state.file.FILE_DESCRIPTOR,
                         state.file.RECORD,
                         static_cast<std::int32_t>(gui::ListViewItemParameter(list, row)));
    }
}

}  // namespace redefinitions_page

INT_PTR CALLBACK RedefinitionsPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    using redefinitions_page::Modify;
    return RunPage<SheetState>(
        page, message, wparam, lparam, redefinitions_page::Fill,
        HandleSheetPage<
            OnRequest<DEFGEN_EDITOR_IDC_MODIFY, DEFGEN_EDITOR_IDC_REDEFINITION_LIST, Modify>>);
}

}  // namespace ks::editor
