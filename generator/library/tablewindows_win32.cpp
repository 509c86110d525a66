// The table import's dialogs: the list of the source database's tables,
// from which the user picks those to import, and the overwrite question;
// and the modeless progress window.
#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

#include "generator/library/help.h"
#include "generator/library/resource.h"
#include "generator/library/tableimport.h"
#include "generator/library/tablewindows.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/gui/dialogkit/listviewrows.h"
#include "lib/gui/window/dialogguard.h"
#include "lib/gui/window/messagebox.h"

namespace ks::library {

namespace {

// Runs the table import as a modal dialog over one source connection, and creates the modeless
// progress window. ImportTablesFrom connects, then passes the list dialog a pointer to an
// ImportState on its own stack. ImportProc keeps that pointer in the dialog's user slot, fills the
// list from it and, on OK, hands the selected rows to ImportChosenTables with AskOverwrite as the
// question. The result comes back through the state's flag, not through the dialog's return value.
constexpr char kImportDialog[] = "TLMGEN_DLG_IMPORT_TABLES";
constexpr char kOverwriteDialog[] = "TLMGEN_DLG_OVERWRITE_TABLES";
constexpr char kProgressDialog[] = "TLMGEN_DLG_PROGRESS";

// What the list dialog works on for one TLMGENImportTables call.
struct ImportState {
    PDBSCONNECTION_S repository;
    PDBSCONNECTION_S source;
    bool imported = false;
};

// Text beyond 1023 characters is cut; an id without a string gives empty text, because the buffer
// starts zeroed.
std::string LoadText(UINT id) {
    std::array<char, 1024> text{};
    LoadStringA(LibraryInstance(), id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// A dialog whose template uses a control class that is not registered cannot be created, so both
// entry points call this before they open theirs. Repeating the call does no harm.
void RegisterControlClasses() {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
}

// The messages of `queue` in boxes over `dialog`, under its caption.
void ShowQueue(HWND dialog, DBCHANDLE queue) {
    std::array<char, 256> title{};
    GetWindowTextA(dialog, title.data(), static_cast<int>(title.size()));
    ks::gui::DisplayMsgQueue(dialog, queue, title.data());
}

// One row per table, "<none>" for a table without a schema. A failing
// catalog call is shown, not taken for an empty database.
void FillTableList(HWND dialog, const ImportState& state) {
    HWND list = GetDlgItem(dialog, TLMGEN_IDC_TABLE_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    ks::gui::InsertListViewColumn(list, 0, LoadText(TLMGEN_IDS_SCHEMA_NAME), 100);
    ks::gui::InsertListViewColumn(list, 1, LoadText(TLMGEN_IDS_TABLE_NAME), 150);
    const std::string none = LoadText(TLMGEN_IDS_NO_SCHEMA);
    ks::dbc::OwnQueue catalog;
    for (const SourceTable& table : ListSourceTables(catalog, state.source)) {
        ks::gui::AppendObjectRow(list, {table.schema, table.table}, none);
    }
    ShowQueue(dialog, catalog);
}

std::vector<SourceTable> SelectedTables(HWND list) {
    std::vector<SourceTable> chosen;
    // The 2 asks for schema and table, in the column order in which FillTableList appended them,
    // so names[0] and names[1] rely on that order.
    for (const std::vector<std::string>& names : ks::gui::SelectedObjectRows(list, 2)) {
        chosen.push_back({names[0], names[1]});
    }
    return chosen;
}

INT_PTR CALLBACK OverwriteProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        // The text belongs to AskOverwrite, whose string lives until the modal dialog has ended.
        SetDlgItemTextA(dialog, TLMGEN_IDC_QUESTION, reinterpret_cast<const char*>(lparam));
        SendDlgItemMessageA(dialog, TLMGEN_IDC_WARNING_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_WARNING)), 0);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        switch (LOWORD(wparam)) {
            case TLMGEN_IDC_YES:
                EndDialog(dialog, IDYES);
                return TRUE;
            case TLMGEN_IDC_YES_TO_ALL:
                // 30 is this dialog's own result for "Yes to all"; AskOverwrite tests for the same
                // number, and it must differ from IDYES, IDNO and IDCANCEL.
                EndDialog(dialog, 30);
                return TRUE;
            case TLMGEN_IDC_NO:
                EndDialog(dialog, IDNO);
                return TRUE;
            case TLMGEN_IDC_CANCEL:
            // Windows sends IDCANCEL for the Esc key and the close box, so both act like the
            // Cancel button.
            case IDCANCEL:
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            default:
                break;
        }
    }
    return FALSE;
}

Overwrite AskOverwrite(const std::string& display_name) {
    const std::string format = LoadText(TLMGEN_IDS_OVERWRITE_TABLE);
    std::string question = format;
    // The name is spliced in for the first "%s" rather than passed through a format function, so a
    // percent sign in a table name stays as it is. A string without "%s" is shown unchanged.
    if (const auto at = format.find("%s"); at != std::string::npos) {
        question = format.substr(0, at) + display_name + format.substr(at + 2);
    }
    switch (DialogBoxParamA(LibraryInstance(), kOverwriteDialog, GetDesktopWindow(), OverwriteProc,
                            reinterpret_cast<LPARAM>(question.c_str()))) {
        case IDNO:
            return Overwrite::kNo;
        case IDCANCEL:
            return Overwrite::kCancel;
        case 30:
            return Overwrite::kYesToAll;
        default:
            return Overwrite::kYes;
    }
}

void ImportSelected(HWND dialog, ImportState& state) {
    ks::dbc::OwnQueue queue;
    state.imported |=
        ImportChosenTables(queue, state.repository, state.source,
                           SelectedTables(GetDlgItem(dialog, TLMGEN_IDC_TABLE_LIST)), AskOverwrite);
    // Shown while the dialog is still open, since ImportProc ends it only after this returns and
    // the boxes need it as their owner.
    ShowQueue(dialog, queue);
}

INT_PTR CALLBACK ImportProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            // Only WM_INITDIALOG carries the state in its lparam; the later WM_COMMAND has to read
            // it back from this slot.
            SetWindowLongPtrA(dialog, DWLP_USER, lparam);
            FillTableList(dialog, *reinterpret_cast<ImportState*>(lparam));
            return TRUE;
        }
        if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
            if (LOWORD(wparam) == IDOK) {
                ImportSelected(
                    dialog, *reinterpret_cast<ImportState*>(GetWindowLongPtrA(dialog, DWLP_USER)));
            }
            // OK closes the dialog too, even when tables failed; their messages have been shown by
            // then.
            EndDialog(dialog, LOWORD(wparam));
            return TRUE;
        }
        return FALSE;
    });
}

// Returning FALSE leaves each message to the default dialog handling; the text and the bar are set
// by the caller.
INT_PTR CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

}  // namespace

int ImportTablesFrom(TLMGENWINDOW owner, PDBSCONNECTION_S repository, const char* connection) {
    ks::dbc::OwnQueue queue;
    char completed[1024] = {};
    ImportState state{repository,
                      DBSConnectS(queue, "", 0, connection, DBC_NTS, completed, sizeof completed)};
    if (state.source == nullptr) {
        return 0;
    }
    RegisterControlClasses();
    DialogBoxParamA(LibraryInstance(), kImportDialog, owner, ImportProc,
                    reinterpret_cast<LPARAM>(&state));
    // The disconnect gets a fresh queue, so that an error left over from connecting cannot keep
    // the source open.
    ks::dbc::OwnQueue closing;
    DBSDisconnectS(closing, state.source);
    return state.imported ? 1 : 0;
}

TLMGENWINDOW CreateProgressWindow(TLMGENWINDOW owner) {
    RegisterControlClasses();
    return CreateDialogParamA(LibraryInstance(), kProgressDialog, owner, ProgressProc, 0);
}

}  // namespace ks::library
