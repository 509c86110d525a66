// The Generate page: the run on a thread of its own, its progress and
// result, Finish or Cancel stopping it, and "View..." starting the editor
// on the file written.
#include <windows.h>

#include <commctrl.h>

#include <utility>
#include <vector>

#include "generator/cobol/wizard/pagekit/pagekit_win32.h"
#include "generator/cobol/wizard/pages/pages_win32.h"
#include "generator/cobol/wizard/resource.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/gui/window/dialogguard.h"

namespace ks::quickwiz {

namespace {

std::vector<cobolgen::ObjectRow> SelectedObjectsOf(WizardState& state) {
    std::vector<cobolgen::ObjectRow> objects;
    cobolgen::ListSelectedObjects(state.queue, state.work, [&](const cobolgen::ObjectRow& row) {
        objects.push_back(row);
        return 1;
    });
    return objects;
}

// The run's steps on the page: the object in hand in its label, the
// progress bar advanced, each step's messages shown and its code added to
// the run's; the cancel flag stops the run after the step in hand, and so
// does a step that failed: nothing of a run with an error is put in place,
// so the steps after it would only repeat its reason (a lost source fails
// every one).
class PageSteps final : public cobolgen::RunSteps {
  public:
    PageSteps(HWND page, WizardState& state, DBCHANDLE step_queue)
        : page_(page), state_(state), step_queue_(step_queue) {}

    void Begin(const cobolgen::ObjectRow& object, bool show) override {
        if (show) {
            SetItemText(page_, IDC_CURRENT_OBJECT, ObjectLabel(object));
        }
    }

    // The step's messages shown, its code added to the run's; whether the
    // step ended without an error.
    bool Report() {
        const DBCRETURN code = DBCGetMsgCodeS(step_queue_);
        DBCRegisterMsgCodeS(state_.queue, code);
        ShowQueue(page_, step_queue_);
        DBCResetMsgCodeS(step_queue_, DBC_SUCCESS);
        return code >= 0;
    }

  protected:
    bool Advance() override {
        SendDlgItemMessageA(page_, IDC_PROGRESS, PBM_STEPIT, 0, 0);
        return Report() && !state_.cancel.load();
    }

  private:
    HWND page_;
    WizardState& state_;
    DBCHANDLE step_queue_;
};

// How a run ended, handed from the worker to the page's thread.
constexpr UINT kRunEnded = WM_APP + 1;

// Runs the generation; the result's text number and whether it was
// cancelled.
std::pair<int, bool> Generate(HWND page, WizardState& state) {
    WaitCursor wait;
    DBCFreeMsgsS(state.queue);
    DBCResetMsgCodeS(state.queue, DBC_SUCCESS);
    const std::vector<cobolgen::ObjectRow> objects = SelectedObjectsOf(state);
    DBCHANDLE step_queue = DBCCreateMsgQueueS(nullptr);
    PageSteps steps(page, state, step_queue);
    const std::string text = GeneratedText(step_queue, state.source, state.target, state.kind,
                                           state.settings, objects, &steps, &state.output);
    state.output.Write(step_queue, text);
    steps.Report();
    DBCDestroyMsgQueueS(step_queue);
    // The files written replace the ones named only when the run ended
    // well; a cancelled run (also one whose last step ended as Cancel came)
    // leaves them as they were.
    const bool cancelled = state.cancel.load();
    const bool written = state.output.Finish(state.queue, cancelled);
    const DBCRETURN code = DBCGetMsgCodeS(state.queue);
    ShowQueue(page, state.queue);
    state.wrote = written;
    if (cancelled) {
        return {IDS_CANCELLED, true};
    }
    return {code < 0 ? IDS_FINISHED_WITH_ERRORS : IDS_FINISHED, false};
}

// The worker's last act is to post how the run ended: the page's thread
// shows it, unlocks the wizard and clears the running flag in one message,
// so a Finish that sees the result always finds the run over.
DWORD WINAPI GenerationThread(LPVOID parameter) {
    HWND page = static_cast<HWND>(parameter);
    WizardState& state = *StateOf(page);
    // A run that broke off ends with errors: the wizard must not stay locked.
    std::pair<int, bool> end{IDS_FINISHED_WITH_ERRORS, false};
    GuardVoidEntry([&] { end = Generate(page, state); });
    const auto result = static_cast<WPARAM>(end.first);
    if (!PostMessageA(page, kRunEnded, result, end.second)) {
        SendMessageA(page, kRunEnded, result, end.second);
    }
    return 0;
}

void EndRun(HWND page, WizardState& state, int result, bool stopped) {
    if (stopped) {
        SetItemText(page, IDC_CURRENT_OBJECT, "");
        SendDlgItemMessageA(page, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    } else {
        // A run that ended shows a full bar, also where its writer took
        // fewer steps than were reserved for it (the other-compiler
        // program takes three of its eight).
        const LRESULT end = SendDlgItemMessageA(page, IDC_PROGRESS, PBM_GETRANGE, FALSE, 0);
        SendDlgItemMessageA(page, IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(end), 0);
    }
    SetItemText(page, IDC_RESULT, LoadText(state.instance, result));
    // "View..." opens the file this run wrote: a run that wrote none has
    // nothing to show (the file of that name is an older one).
    EnableWindow(GetDlgItem(page, IDC_VIEW), state.wrote ? TRUE : FALSE);
    PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_FINISH);
    state.running = false;
}

void StartRun(HWND page, WizardState& state) {
    PropSheet_SetWizButtons(GetParent(page), PSWIZB_DISABLEDFINISH);
    SetItemText(page, IDC_CURRENT_OBJECT, "");
    SetItemText(page, IDC_RESULT, "");
    EnableWindow(GetDlgItem(page, IDC_VIEW), FALSE);
    const int count = cobolgen::CountSelectedObjects(state.queue, state.work);
    SendDlgItemMessageA(page, IDC_PROGRESS, PBM_SETRANGE32, 0,
                        static_cast<LPARAM>(count) * StepsPerObject(state.kind, state.settings));
    SendDlgItemMessageA(page, IDC_PROGRESS, PBM_SETSTEP, 1, 0);
    SendDlgItemMessageA(page, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    state.cancel = false;
    state.wrote = false;
    state.running = true;
    if (state.worker != nullptr) {
        WaitForSingleObject(state.worker, INFINITE);
        CloseHandle(state.worker);
    }
    // The default stack: the writers and the driver need more than a small one.
    state.worker = CreateThread(nullptr, 0, GenerationThread, page, 0, nullptr);
    if (state.worker == nullptr) {
        state.running = false;
        PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_FINISH);
    }
}

void StartEditor(HWND page, const WizardState& state) {
    const std::string file = OutputFileSetting(state.kind, state.settings);
    std::string line = EditorCommandLine(EditorSetting(state.kind, state.settings), file);
    if (line.empty()) {
        Warn(page, "The editor cannot be started on \"" + file +
                       "\": its command line would be longer than 1000 characters or the name "
                       "holds a double quote.");
        return;
    }
    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &started)) {
        Warn(page, "The editor could not be started: " + line);
        return;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

INT_PTR GenerateNotice(HWND page, WizardState& state, const NMHDR& notice) {
    switch (notice.code) {
        case PSN_SETACTIVE:
            StartRun(page, state);
            return Answer(page, 0);
        case PSN_WIZFINISH:
        case PSN_QUERYCANCEL:
            // Finish (disabled during a run, but its notification may come
            // all the same) and Cancel during a run stop it after the step in
            // hand and keep the wizard: the clean-up must not start while the
            // run's thread still uses the connections and the output files.
            if (state.running) {
                state.cancel = true;
                return Answer(page, TRUE);
            }
            return Answer(page, FALSE);
        case PSN_WIZBACK:
            return Answer(page, state.running ? -1 : 0);
        default:
            return FALSE;
    }
}

INT_PTR GenerateCommand(HWND page, WizardState& state, int id, int code) {
    if (id != IDC_VIEW || code != BN_CLICKED || !state.wrote) {
        return FALSE;
    }
    StartEditor(page, state);
    return TRUE;
}

constexpr PageHandlers kGeneratePage = {nullptr, GenerateNotice, GenerateCommand};

}  // namespace

INT_PTR CALLBACK GeneratePageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    if (message == kRunEnded) {
        return ks::gui::GuardDialog([&]() -> INT_PTR {
            if (WizardState* state = StateOf(page)) {
                EndRun(page, *state, static_cast<int>(w), l != 0);
            }
            return TRUE;
        });
    }
    return DispatchPage(page, message, w, l, kGeneratePage);
}

}  // namespace ks::quickwiz
