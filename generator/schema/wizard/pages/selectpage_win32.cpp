// The Select page: the tables of the file descriptions not yet selected,
// and those selected for generation, moved between the two lists.
// unity: alone
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/pages/pages_win32.h"
#include "generator/schema/wizard/resource.h"
#include "generator/schema/wizard/selection.h"
#include "lib/gui/dialogkit/listviewrows.h"
#include "lib/gui/window/dialogguard.h"
#include "toolkit/uiparts.h"

namespace ks::defwiz {

namespace {

// Rebuilds the whole list on every call: the old rows go first, so a refresh never doubles them. A
// schema of blanks is passed on as empty, so it is treated like a missing one, with the "none"
// text loaded once for all rows.
void ShowTables(HWND list, const std::vector<ListedTable>& tables) {
    ListView_DeleteAllItems(list);
    const std::string none = LoadText(DEFGEN_IDS_NO_SCHEMA);
    for (const ListedTable& table : tables) {
        gui::AppendObjectRow(list, {HasSchema(table.schema) ? table.schema : "", table.table},
                             none);
    }
}

// Reads both lists afresh from the repository instead of moving rows between the controls, so the
// page shows what is stored even after a move that failed in part. The queue is shown after each
// query, which keeps the messages of the two apart.
void Fill(HWND page) {
    WizardState& state = State();
    ShowTables(GetDlgItem(page, DEFGEN_IDC_AVAILABLE),
               AvailableTables(state.queue, state.repository));
    ShowQueue(page);
    ShowTables(GetDlgItem(page, DEFGEN_IDC_SELECTED),
               SelectedTables(state.queue, state.repository));
    ShowQueue(page);
}

// The selected rows of a list as tables; "<none>" rows without a schema.
std::vector<ListedTable> ChosenTables(HWND list) {
    std::vector<ListedTable> tables;
    // Two columns are asked for, in the order Initialise adds them: names[0] is the schema,
    // names[1] the table.
    for (const std::vector<std::string>& names : gui::SelectedObjectRows(list, 2)) {
        tables.push_back({names[0], names[1]});
    }
    return tables;
}

// Carries out one of the four move buttons on the repository, then shows the messages and refills
// both lists. The inner block ends the wait cursor before any message is shown. An id that is none
// of the four returns at once, without a refill.
void Move(HWND page, int id) {
    WizardState& state = State();
    {
        WaitCursor wait;
        switch (id) {
            case DEFGEN_IDC_SELECT_ONE:
                // The chosen rows are copied out before the first insert, and the lists stay as
                // they are until Fill, so the loop cannot lose its selection halfway.
                for (const ListedTable& table :
                     ChosenTables(GetDlgItem(page, DEFGEN_IDC_AVAILABLE))) {
                    SelectTable(state.queue, state.repository, table);
                }
                break;
            case DEFGEN_IDC_DESELECT_ONE:
                for (const ListedTable& table :
                     ChosenTables(GetDlgItem(page, DEFGEN_IDC_SELECTED))) {
                    DeselectTable(state.queue, state.repository, table);
                }
                break;
            case DEFGEN_IDC_SELECT_ALL:
                SelectEveryTable(state.queue, state.repository);
                break;
            case DEFGEN_IDC_DESELECT_ALL:
                TLMDBDeleteSelectedTablesAll(state.queue, state.repository);
                break;
            default:
                return;
        }
    }
    ShowQueue(page);
    Fill(page);
}

// Subclass procedure shared by both lists; the control id tells which way to move. A double click
// acts like the matching button, so it moves all selected rows, and it is not passed on. Other
// messages go to the previous procedure, found by this procedure's own address.
LRESULT CALLBACK TableListProc(HWND list, UINT message, WPARAM w, LPARAM l) {
    return ks::GuardEntry(LRESULT{0}, [&]() -> LRESULT {
        if (message == WM_LBUTTONDBLCLK) {
            const bool available = GetDlgCtrlID(list) == DEFGEN_IDC_AVAILABLE;
            Move(GetParent(list), available ? DEFGEN_IDC_SELECT_ONE : DEFGEN_IDC_DESELECT_ONE);
            return 0;
        }
        return KSCPrevWindowProcS(TableListProc, list, message, w, l);
    });
}

// Sets up the columns and the subclassing once per dialog; the rows come later, when the page
// becomes active.
void Initialise(HWND page) {
    for (int id : {DEFGEN_IDC_AVAILABLE, DEFGEN_IDC_SELECTED}) {
        HWND list = GetDlgItem(page, id);
        ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
        AddColumn(list, 0, DEFGEN_IDS_SCHEMA_NAME, 100);
        AddColumn(list, 1, DEFGEN_IDS_TABLE_NAME, 100);
        KSCSubclassWindowS(list, TableListProc);
    }
}

}  // namespace

INT_PTR CALLBACK SelectPageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    return gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG:
                Initialise(page);
                return TRUE;
            case WM_COMMAND:
                if (HIWORD(w) == BN_CLICKED) {
                    Move(page, LOWORD(w));
                }
                return TRUE;
            case WM_NOTIFY: {
                const auto* header = reinterpret_cast<const NMHDR*>(l);
                // Sent each time the page is entered, so file descriptions changed on another page
                // show up here. The answer 0 accepts the activation.
                if (header->code == PSN_SETACTIVE) {
                    SetWizardButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
                    Fill(page);
                    return Answer(page, 0);
                }
                // The answer 0 lets the sheet go on to the neighbouring page; nothing is left to
                // save, as each move was stored at once.
                if (header->code == PSN_WIZNEXT || header->code == PSN_WIZBACK) {
                    return Answer(page, 0);
                }
                return FALSE;
            }
            default:
                return FALSE;
        }
    });
}

}  // namespace ks::defwiz
