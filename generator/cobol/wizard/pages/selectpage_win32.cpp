// The Select page: the objects the source offers under the filters, and
// those chosen, moved between two lists.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "generator/cobol/wizard/pagekit/pagekit_win32.h"
#include "generator/cobol/wizard/pages/pages_win32.h"
#include "generator/cobol/wizard/resource.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/base/platform/entryguard.h"
#include "lib/gui/dialogkit/listviewrows.h"
#include "toolkit/uiparts.h"

namespace ks::quickwiz {

namespace {

using cobolgen::ObjectRow;

// The rows of the list's selected items, as the work tables name them
// ("<none>" back to an empty schema).
std::vector<ObjectRow> SelectedRows(HWND list) {
    std::vector<ObjectRow> rows;
    // The 3 is the number of columns, in the order in which FillList writes them and PrepareLists
    // names them: schema, object, type. The indexes below rest on that order, so a column added or
    // moved has to change in all three places.
    for (std::vector<std::string>& names : gui::SelectedObjectRows(list, 3)) {
        ObjectRow row;
        row.schema_name = std::move(names[0]);
        row.object_name = std::move(names[1]);
        row.object_type = std::move(names[2]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Rebuilds the list from nothing, so the items that were selected in it are no longer selected
// afterwards. The column widths are fitted last, when the new texts are in place.
void FillList(HWND list, const std::vector<ObjectRow>& rows, const std::string& none) {
    ListView_DeleteAllItems(list);
    for (const ObjectRow& row : rows) {
        gui::AppendObjectRow(list, {row.schema_name, row.object_name, row.object_type}, none);
    }
    gui::FitListViewColumns(list, 3);
}

// Turns a reader that hands over one row at a time into a vector, copying each row because the
// handler sees it only by reference. The reader's return code is not looked at: after a failed
// read the caller gets the rows that came before it, and Refresh shows whatever the queue then
// holds.
std::vector<ObjectRow> Collect(DBCHANDLE queue, PDBSCONNECTION_S work,
                               DBCRETURN (*list)(DBCHANDLE, PDBSCONNECTION_S,
                                                 const cobolgen::RowHandler<ObjectRow>&)) {
    std::vector<ObjectRow> rows;
    list(queue, work, [&](const ObjectRow& row) {
        rows.push_back(row);
        return 1;
    });
    return rows;
}

// Both lists are read again from the work tables, which hold the real choice; the list views only
// display it. The queue is shown last, so messages left by the load or the move that came before
// appear together with those of the two reads.
void Refresh(HWND page, WizardState& state) {
    const std::string none = LoadText(state.instance, IDS_NONE);
    FillList(GetDlgItem(page, IDC_AVAILABLE),
             Collect(state.queue, state.work, cobolgen::ListAvailableObjects), none);
    FillList(GetDlgItem(page, IDC_SELECTED),
             Collect(state.queue, state.work, cobolgen::ListSelectedObjects), none);
    ShowQueue(page, state.queue);
}

// Runs the catalog query on the source connection with the four filters of the settings. It leaves
// the list views alone, so both callers follow it with Refresh.
void LoadAvailable(WizardState& state) {
    const WizardSettings& s = state.settings;
    cobolgen::LoadAvailableObjects(state.queue, state.source, s.CatalogFilter, s.SchemaNameFilter,
                                   s.ObjectNameFilter, s.ObjectTypeFilter);
}

// Each case changes the table of selected objects and then falls out to the one Refresh at the
// end, which redraws both lists. SelectCommand passes on whatever control was clicked, so an id
// that is no move button must leave here without a change or a redraw.
void Move(HWND page, WizardState& state, int button) {
    WaitCursor wait;
    switch (button) {
        case IDC_MOVE_RIGHT:
            // The list gives only three names, so each object is first looked up in the work
            // tables and is inserted only when that read succeeds. An object that cannot be read
            // is passed over and the rest still move.
            for (ObjectRow row : SelectedRows(GetDlgItem(page, IDC_AVAILABLE))) {
                if (cobolgen::ReadAvailableObject(state.queue, state.work, row) == DBC_SUCCESS) {
                    cobolgen::InsertSelectedObject(state.queue, state.work, row);
                }
            }
            break;
        case IDC_MOVE_ALL_RIGHT:
            // Emptied first, so that an object chosen before is not inserted a second time. The
            // selection becomes exactly the available list: with A and B chosen and B and C
            // available, it ends as B and C.
            cobolgen::ClearWorkTable(state.queue, state.work,
                                     cobolgen::WorkTable::kSelectedObjects);
            // Collect has finished reading before the first insert, so no insert runs while the
            // available rows are still being fetched.
            for (const ObjectRow& row :
                 Collect(state.queue, state.work, cobolgen::ListAvailableObjects)) {
                cobolgen::InsertSelectedObject(state.queue, state.work, row);
            }
            break;
        case IDC_MOVE_LEFT:
            for (const ObjectRow& row : SelectedRows(GetDlgItem(page, IDC_SELECTED))) {
                cobolgen::DeleteSelectedObject(state.queue, state.work, row);
            }
            break;
        case IDC_MOVE_ALL_LEFT:
            cobolgen::ClearWorkTable(state.queue, state.work,
                                     cobolgen::WorkTable::kSelectedObjects);
            break;
        default:
            return;
    }
    Refresh(page, state);
}

// A double-click in a list moves its selected items to the other list,
// after the list's own handling of the click.
LRESULT CALLBACK ObjectListProc(HWND list, UINT message, WPARAM w, LPARAM l) {
    // Windows calls this procedure directly and a C++ exception must not unwind into it, so the
    // whole body runs inside GuardEntry.
    return GuardEntry(LRESULT{0}, [&]() -> LRESULT {
        // The list must be done with the click before Move runs, because Move reads the selection
        // the click leaves and Refresh then deletes the items.
        const LRESULT result = KSCPrevWindowProcS(ObjectListProc, list, message, w, l);
        if (message == WM_LBUTTONDBLCLK) {
            HWND page = GetParent(list);
            if (WizardState* state = StateOf(page)) {
                Move(page, *state,
                     GetDlgCtrlID(list) == IDC_AVAILABLE ? IDC_MOVE_RIGHT : IDC_MOVE_LEFT);
            }
        }
        return result;
    });
}

void PrepareLists(HWND page, WizardState& state) {
    for (int id : {IDC_AVAILABLE, IDC_SELECTED}) {
        HWND list = GetDlgItem(page, id);
        PrepareListView(
            list, state.instance,
            {{IDS_COLUMN_SCHEMA, 100}, {IDS_COLUMN_OBJECT, 100}, {IDS_COLUMN_TYPE, 100}});
        // Both lists share one procedure, which tells them apart by control id to find the
        // direction of the move.
        KSCSubclassWindowS(list, ObjectListProc);
    }
}

INT_PTR SelectNotice(HWND page, WizardState& state, const NMHDR& notice) {
    switch (notice.code) {
        case PSN_SETACTIVE: {
            PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_NEXT);
            WaitCursor wait;
            // Loaded at every activation, not once, so going back to change the connection and
            // returning shows what the current source offers.
            LoadAvailable(state);
            Refresh(page, state);
            return Answer(page, 0);
        }
        case PSN_WIZNEXT:
            // A count of zero and a negative one both keep the user here, since -1 as the answer
            // to PSN_WIZNEXT stops the page change. The queue is shown first, so messages of the
            // count come before the request to select something.
            if (cobolgen::CountSelectedObjects(state.queue, state.work) <= 0) {
                ShowQueue(page, state.queue);
                Warn(page, LoadText(state.instance, IDS_SELECT_SOME));
                return Answer(page, -1);
            }
            return Answer(page, 0);
        default:
            return FALSE;
    }
}

INT_PTR SelectCommand(HWND page, WizardState& state, int id, int code) {
    if (code != BN_CLICKED) {
        return FALSE;
    }
    if (id == IDC_FILTER) {
        // Without "Apply" the lists stay as they are and the catalog is not queried again.
        if (RunFilterDialog(page, state)) {
            WaitCursor wait;
            LoadAvailable(state);
            Refresh(page, state);
        }
        return TRUE;
    }
    Move(page, state, id);
    return TRUE;
}

constexpr PageHandlers kSelectPage = {PrepareLists, SelectNotice, SelectCommand};

}  // namespace

INT_PTR CALLBACK SelectPageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    return DispatchPage(page, message, w, l, kSelectPage);
}

}  // namespace ks::quickwiz
