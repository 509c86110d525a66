// The File Descriptions page: the repository's file descriptions in a
// list; files added through the open-file dialog or dropped from the shell
// (imported on a worker thread), removed, edited; the settings dialog.
// unity: alone
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>
#include <shellapi.h>

#include <array>
#include <string>

#include "generator/library/resource.h"
#include "generator/library/tlmgen.h"
#include "generator/schema/import/import.h"
#include "generator/schema/wizard/filelist/filerow_win32.h"
#include "generator/schema/wizard/filelist/importthread_win32.h"
#include "generator/schema/wizard/pagekit/dialogcalls.h"
#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/pages/pages_win32.h"
#include "generator/schema/wizard/resource.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/gui/dialogkit/listviewrows.h"
#include "lib/gui/window/dialogguard.h"
#include "toolkit/uiparts.h"

namespace ks::defwiz {

namespace {

HWND FileList(HWND page) {
    return GetDlgItem(page, DEFGEN_IDC_FILE_LIST);
}

// Gives the typed row function the untyped signature that TLMDBSelectAllFiles is called with; the
// cast holds as long as the rows passed are TLMDB_FILE_S.
int ShowListedRow(void* row, void* user) {
    return DefGenShowFileRow(static_cast<TLMDB_FILE_S*>(row), user);
}

void Initialise(HWND page) {
    HWND list = FileList(page);
    AttachFileIcon(list);
    // The order matters: RemoveFiles and ModifyFile read columns 0 and 1 back as the file
    // descriptor and record that identify a row in the repository.
    constexpr std::array<std::pair<UINT, int>, 6> kColumns{{{DEFGEN_IDS_FILE_DESCRIPTOR, 100},
                                                            {DEFGEN_IDS_RECORD, 100},
                                                            {DEFGEN_IDS_SCHEMA_NAME, 100},
                                                            {DEFGEN_IDS_TABLE_NAME, 150},
                                                            {DEFGEN_IDS_SOURCE_FILE, 300},
                                                            {DEFGEN_IDS_PREFIX_TABLE_NAME, 120}}};
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        AddColumn(list, static_cast<int>(i), kColumns[i].first, kColumns[i].second);
    }
    // The list accepts the drops, not the page, so WM_DROPFILES reaches FileListProc.
    DragAcceptFiles(list, TRUE);
}

// The bar runs from 0 to range in steps of 1, so one step is meant for each file: Fill passes the
// count of files, AddFile passes 1.
HWND ProgressWindow(HWND owner, std::int32_t range) {
    HWND progress = TLMGENCreateProgressWindow(owner);
    SendDlgItemMessageA(progress, TLMGEN_IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, range);
    SendDlgItemMessageA(progress, TLMGEN_IDC_PROGRESS_BAR, PBM_SETSTEP, 1, 0);
    return progress;
}

// Rebuilds the list from the repository each time the page becomes active. Rows arrive one by one
// through ShowListedRow, which gets the list and the progress window in target; target is a local
// and serves for this call only.
void Fill(HWND page) {
    WizardState& state = State();
    HWND list = FileList(page);
    HWND progress = ProgressWindow(page, TLMDBGetFilesCount(state.queue, state.repository));
    ListView_DeleteAllItems(list);
    FileRowTarget target{list, progress};
    TLMDBSelectAllFiles(state.queue, state.repository, ShowListedRow, &target);
    DBCResetMsgCodeS(state.queue, DBC_NO_DATA);
    // Index -1 addresses all rows: the selection is cleared first, then the first row alone is
    // selected if there is one.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    if (ListView_GetItemCount(list) > 0) {
        SelectOnly(list, 0);
    }
    ShowQueue(page);
    if (progress != nullptr) {
        DestroyWindow(progress);
    }
}

// Imports one file on the window's own thread, unlike Drop, which starts a worker; the page
// handles no other command until it returns.
void AddFile(HWND page) {
    std::array<char, 1024> path{};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = page;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    // OFN_NOCHANGEDIR keeps the dialog from changing the current directory of the process, on
    // which relative paths depend.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
    // The order of the operands makes the question about the preferences come only after a file
    // was chosen; a refusal of either leaves the repository untouched.
    if (!GetOpenFileNameA(&dialog) || !ConfirmUsePreferences(page)) {
        return;
    }
    WizardState& state = State();
    HWND progress = ProgressWindow(page, 1);
    WaitCursor wait;
    FileRowTarget target{FileList(page), progress};
    ImportSourcePath(state.queue, state.repository, path.data(), DefGenShowFileRow, &target);
    if (progress != nullptr) {
        DestroyWindow(progress);
    }
    // A source that could not be read is told at once, not at the next action.
    ShowQueue(page);
}

void RemoveFiles(HWND page) {
    WizardState& state = State();
    HWND list = FileList(page);
    {
        // The inner block ends the wait cursor before ShowQueue puts anything before the user.
        WaitCursor wait;
        const std::vector<int> rows = gui::SelectedListViewRows(list);
        // Rows go from the highest index down, since deleting a row moves those below it up. With
        // rows 1 and 3 selected, 3 goes first and 1 still names its row; the other way round, row
        // 3 would have become row 2.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            TLMDB_FILE_S file{};
            // The count of lstrcpynA includes the terminator, so at most 49 characters are copied.
            lstrcpynA(file.FILE_DESCRIPTOR, gui::ListViewItemText(list, *row, 0).c_str(), 50);
            lstrcpynA(file.RECORD, gui::ListViewItemText(list, *row, 1).c_str(), 50);
            TLMDBDeleteFile(state.queue, state.repository, &file);
            ListView_DeleteItem(list, *row);
        }
    }
    ShowQueue(page);
}

void ModifyFile(HWND page) {
    WizardState& state = State();
    HWND list = FileList(page);
    const int row = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    if (row < 0) {
        return;
    }
    // Set only once a row is certain, and cleared at the end: while it is true, LeaveAnswer keeps
    // the wizard on this page.
    state.editor_open = true;
    TLMDB_FILE_S file{};
    lstrcpynA(file.FILE_DESCRIPTOR, gui::ListViewItemText(list, row, 0).c_str(), 50);
    lstrcpynA(file.RECORD, gui::ListViewItemText(list, row, 1).c_str(), 50);
    // The row is read again only when the editor reports a change, with the descriptor and record
    // from the list as its key; the columns are then rewritten in place, so the row keeps its
    // position.
    if (EditFileDescriptionOf(page, file.FILE_DESCRIPTOR, file.RECORD) &&
        TLMDBSelectFile(state.queue, state.repository, &file) == DBC_SUCCESS) {
        SetFileRowColumns(list, row, file);
    }
    DBCResetMsgCodeS(state.queue, DBC_NO_DATA);
    ShowQueue(page);
    state.editor_open = false;
}

// Both refusals release the drop handle with DragFinish, since Windows allocated it for this
// message. On the accepted path it is handed to StartImportThread and must not be released here.
void Drop(HWND list, HDROP drop) {
    WizardState& state = State();
    if (state.import_running) {
        DragFinish(drop);
        return;
    }
    if (!ConfirmUsePreferences(GetParent(list))) {
        DragFinish(drop);
        return;
    }
    // Cleared before the thread starts: a flag left from an earlier aborted import would also keep
    // LeaveAnswer from asking about this one.
    state.import_abort = false;
    StartImportThread(list, drop);
}

// The page's answer to a move or cancel: kept while an import runs (the
// user asked once whether to abort it) or the editor is open.
LRESULT LeaveAnswer(HWND page) {
    WizardState& state = State();
    if (state.import_running) {
        // After a Yes the flag stays set and the question is not repeated; after a No the next
        // attempt to leave asks again. No is the default button.
        if (!state.import_abort) {
            const std::string question = LoadText(DEFGEN_IDS_ABORT_IMPORT);
            const std::string caption = LoadText(DEFGEN_IDS_TITLE);
            if (MessageBoxA(page, question.c_str(), caption.c_str(),
                            MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) == IDYES) {
                state.import_abort = true;
            }
        }
        // Even a Yes does not leave at once: the page stays until import_running is false, and the
        // user then moves again. The same value serves PSN_QUERYCANCEL, where any nonzero answer
        // refuses the cancel.
        return -1;
    }
    return state.editor_open ? -1 : 0;
}

void Command(HWND page, int id) {
    // The buttons, the Delete key and the double click all come through here, so this one test
    // keeps the list and repository from being changed by the user while an import runs.
    if (State().import_running) {
        return;
    }
    switch (id) {
        case DEFGEN_IDC_ADD_FILE:
            AddFile(page);
            break;
        case DEFGEN_IDC_REMOVE_FILE:
            RemoveFiles(page);
            break;
        case DEFGEN_IDC_MODIFY_FILE:
            ModifyFile(page);
            break;
        case DEFGEN_IDC_SETTINGS:
            ShowSettingsDialog(page);
            break;
        default:
            break;
    }
}

LRESULT CALLBACK FileListProc(HWND list, UINT message, WPARAM w, LPARAM l) {
    return ks::GuardEntry(LRESULT{0}, [&]() -> LRESULT {
        switch (message) {
            case WM_DROPFILES:
                Drop(list, reinterpret_cast<HDROP>(w));
                return 0;
            case WM_KEYDOWN:
                if (w == VK_DELETE) {
                    Command(GetParent(list), DEFGEN_IDC_REMOVE_FILE);
                    return 0;
                }
                break;
            case WM_LBUTTONDBLCLK:
                Command(GetParent(list), DEFGEN_IDC_MODIFY_FILE);
                return 0;
            case WM_DESTROY:
                // The import was started with this list's handle, so its thread is joined before
                // the window is gone. The message then goes on to the previous procedure like any
                // other.
                JoinImportThread();
                break;
            default:
                break;
        }
        return KSCPrevWindowProcS(FileListProc, list, message, w, l);
    });
}

INT_PTR Notify(HWND page, const NMHDR& header) {
    switch (header.code) {
        case PSN_SETACTIVE:
            SetWizardButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
            Fill(page);
            return Answer(page, 0);
        case PSN_WIZNEXT:
        case PSN_WIZBACK:
        case PSN_QUERYCANCEL:
            return Answer(page, LeaveAnswer(page));
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK FilesPageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    return gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG:
                Initialise(page);
                // The list gets its own procedure only after Initialise has set up its columns and
                // drops.
                KSCSubclassWindowS(FileList(page), FileListProc);
                return TRUE;
            case WM_COMMAND:
                if (HIWORD(w) == BN_CLICKED) {
                    Command(page, LOWORD(w));
                }
                return TRUE;
            case WM_NOTIFY:
                return Notify(page, *reinterpret_cast<const NMHDR*>(l));
            default:
                return FALSE;
        }
    });
}

}  // namespace ks::defwiz
