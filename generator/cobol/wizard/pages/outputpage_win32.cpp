// The Output page: the output file of the kind (with the overwrite
// question, once the options are known to let the run write something)
// and, for scripts, the optional target database whose types the script
// names.
#include <windows.h>

#include <commctrl.h>

#include "generator/cobol/connectstring.h"
#include "generator/cobol/wizard/pagekit/driverconnect_win32.h"
#include "generator/cobol/wizard/pagekit/pagekit_win32.h"
#include "generator/cobol/wizard/pages/pages_win32.h"
#include "generator/cobol/wizard/resource.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::quickwiz {

namespace {

constexpr std::size_t kFileNameMax = 500;

void ShowOutput(HWND page, WizardState& state) {
    PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_NEXT);
    SetItemText(page, IDC_CONNECT_STRING, state.settings.TargetConnectString);
    SetItemText(page, IDC_FILE_NAME, OutputFileSetting(state.kind, state.settings));
    const int shown = state.kind == OutputKind::kSqlScript ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_TARGET_LABEL, IDC_CONNECT_STRING, IDC_CONNECT_SELECT}) {
        ShowWindow(GetDlgItem(page, id), shown);
    }
}

void ChooseOutputFile(HWND page, WizardState& state) {
    const bool script = state.kind == OutputKind::kSqlScript;
    std::string path = ItemText(page, IDC_FILE_NAME);
    if (ChooseFile(page,
                   LoadText(state.instance, script ? IDS_SQL_OUTPUT_TITLE : IDS_COBOL_OUTPUT_TITLE),
                   LoadFilter(state.instance, script ? IDS_SQL_FILTER : IDS_COBOL_FILTER),
                   OFN_HIDEREADONLY | OFN_NOTESTFILECREATE, kFileNameMax, path)) {
        SetItemText(page, IDC_FILE_NAME, path);
    }
}

bool MayWrite(HWND page, const WizardState& state, const std::string& file) {
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    std::string question = LoadText(state.instance, IDS_OVERWRITE);
    if (const std::size_t at = question.find("%s"); at != std::string::npos) {
        question.replace(at, 2, file);
    }
    return Warn(page, question, MB_YESNO) == IDYES;
}

// A target this kind does not show (kinds 1 and 2, where it gives only the
// quote character) that cannot be connected must not hold the user on a
// page where it cannot be seen: its messages are shown with a note, and
// the output is written without it.
void GoOnWithoutTarget(HWND page, WizardState& state) {
    const std::string note =
        "The target database \"" + cobolgen::WithoutPassword(state.settings.TargetConnectString) +
        "\" could not be connected: this kind of output does not show it and is written "
        "without it. Choose \"SQL Definition Statements\" to change or clear it on this page.";
    DBCRegisterMsgS(state.queue, "01000", 0, DBC_SUCCESS_WITH_INFO, note.c_str());
    ShowQueue(page, state.queue);
    DBCFreeMsgsS(state.queue);
}

bool ConnectTarget(HWND page, WizardState& state) {
    if (state.target != nullptr) {
        DBSDisconnectS(state.queue, state.target);
        state.target = nullptr;
        DBCFreeMsgsS(state.queue);
    }
    const std::string& target = state.settings.TargetConnectString;
    if (!target.empty()) {
        // A target the page hides never brings up a driver's dialog.
        const bool shown = state.kind == OutputKind::kSqlScript;
        const std::string connection = shown ? target : target + ";KSDBPrompt=No";
        state.target = DBSConnectS(state.queue, "", 0, connection.c_str(), DBC_NTS, nullptr, 0);
        if (state.target == nullptr && shown) {
            ShowQueue(page, state.queue);
            return false;
        }
        if (state.target == nullptr) {
            GoOnWithoutTarget(page, state);
        }
    }
    if (cobolgen::LoadTargetTypes(state.queue, state.target) < 0) {
        ShowQueue(page, state.queue);
        return false;
    }
    return true;
}

INT_PTR LeaveOutput(HWND page, WizardState& state) {
    state.settings.TargetConnectString = ItemText(page, IDC_CONNECT_STRING);
    const std::string file = ItemText(page, IDC_FILE_NAME);
    if (file.empty()) {
        Warn(page, LoadText(state.instance, IDS_VALID_FILE_NAME));
        return Answer(page, -1);
    }
    OutputFileSetting(state.kind, state.settings) = file;
    state.output.Discard();
    // A run that could write nothing is refused before the file is asked
    // about or opened.
    if (!RunOptionsFit(state.queue, state.kind, state.settings)) {
        ShowQueue(page, state.queue);
        DBCFreeMsgsS(state.queue);
        return Answer(page, -1);
    }
    if (!MayWrite(page, state, file)) {
        return Answer(page, -1);
    }
    std::string error;
    if (!state.output.Open(file, error)) {
        Warn(page, error);
        return Answer(page, -1);
    }
    WaitCursor wait;
    return Answer(page, ConnectTarget(page, state) ? 0 : -1);
}

INT_PTR OutputNotice(HWND page, WizardState& state, const NMHDR& notice) {
    switch (notice.code) {
        case PSN_SETACTIVE:
            ShowOutput(page, state);
            return Answer(page, 0);
        case PSN_WIZNEXT:
            return LeaveOutput(page, state);
        default:
            return FALSE;
    }
}

void InitOutput(HWND page, WizardState&) {
    SendDlgItemMessageA(page, IDC_FILE_NAME, EM_LIMITTEXT, kFileNameMax - 1, 0);
    SendDlgItemMessageA(page, IDC_CONNECT_STRING, EM_LIMITTEXT, 1023, 0);
}

INT_PTR OutputCommand(HWND page, WizardState& state, int id, int code) {
    if (code != BN_CLICKED) {
        return FALSE;
    }
    if (id == IDC_FILE_SELECT) {
        ChooseOutputFile(page, state);
    } else if (id == IDC_CONNECT_SELECT) {
        SelectDataSource(page, state.queue, state.settings.TargetConnectString, IDC_CONNECT_STRING);
    } else {
        return FALSE;
    }
    return TRUE;
}

constexpr PageHandlers kOutputPage = {InitOutput, OutputNotice, OutputCommand};

}  // namespace

INT_PTR CALLBACK OutputPageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    return DispatchPage(page, message, w, l, kOutputPage);
}

}  // namespace ks::quickwiz
