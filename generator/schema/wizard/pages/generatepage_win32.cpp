// The Generate page: the generation run on its worker thread, its
// progress, the overwrite questions and the status when it ends.
// unity: alone
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include "generator/schema/defgen/generation.h"
#include "generator/schema/wizard/pagekit/overwritedialog_win32.h"
#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/pages/pages_win32.h"
#include "generator/schema/wizard/resource.h"
#include "lib/gui/window/dialogguard.h"

namespace ks::defwiz {

namespace {

using ks::defgen::OverwriteAnswer;

constexpr UINT_PTR kRunTimer = 1;
// The end of a run is found by polling: Finish looks at the thread about 20 times a second.
constexpr UINT kRunTimerMs = 50;

// What the run shows and asks, on the page.
class PageSink : public ks::defgen::GenerationSink {
  public:
    explicit PageSink(HWND page) : page_(page) {}
    void Progress(std::string_view file, std::string_view table) override {
        // The run calls this from its worker thread. Each of these calls sends a message to the
        // page and returns only when the page's thread has handled it, so that thread must keep
        // answering while the run lasts. The views are copied into strings because they need not
        // end in a null character.
        SetDlgItemTextA(page_, DEFGEN_IDC_GENERATE_FILE, std::string(file).c_str());
        SetDlgItemTextA(page_, DEFGEN_IDC_GENERATE_TABLE, std::string(table).c_str());
        SendDlgItemMessageA(page_, DEFGEN_IDC_GENERATE_PROGRESS, PBM_STEPIT, 0, 0);
    }
    OverwriteAnswer AskOverwrite(const std::string& path) override {
        // The qualification is needed: inside the class the plain name finds this member, which
        // hides the free function.
        return defwiz::AskOverwrite(page_, path);
    }
    bool Cancelled() override { return State().generation_cancel; }

  private:
    HWND page_;
};

struct Run {
    ks::defgen::GenerationThread thread;
    // The run gets the sink by reference, so it is kept here, beyond the end of Start, and
    // replaced only when the next run starts.
    std::unique_ptr<PageSink> sink;
};
Run run;

void Start(HWND page) {
    WizardState& state = State();
    SetWizardButtons(page, PSWIZB_DISABLEDFINISH);
    for (int id : {DEFGEN_IDC_GENERATE_FILE, DEFGEN_IDC_GENERATE_TABLE, DEFGEN_IDC_STATUS}) {
        SetDlgItemTextA(page, id, "");
    }
    const std::int32_t tables = TLMDBGetSelectedTablesCount(state.queue, state.repository);
    HWND bar = GetDlgItem(page, DEFGEN_IDC_GENERATE_PROGRESS);
    // The bar has four steps for each selected table: 3 tables give a range of 0 to 12, and each
    // call of Progress moves it by one.
    SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, static_cast<WORD>(4 * tables)));
    SendMessageA(bar, PBM_SETSTEP, 1, 0);
    SendMessageA(bar, PBM_SETPOS, 0, 0);
    // The flags are set before the thread starts. A cancel left from the last run would end this
    // one through Cancelled, and an old "overwrite all" would carry over to it.
    state.generation_cancel = false;
    state.overwrite_all = false;
    state.generation_running = true;
    run.sink = std::make_unique<PageSink>(page);
    // Without a thread no timer is set, so Finish will not run; the running flag and the buttons
    // are put back here instead.
    if (!DefGenStartGeneration(run.thread, state.repository, *run.sink)) {
        state.generation_running = false;
        SetWizardButtons(page, PSWIZB_BACK | PSWIZB_FINISH);
        return;
    }
    SetTimer(page, kRunTimer, kRunTimerMs, nullptr);
}

// Once the run has ended: its status, its messages, the buttons.
void Finish(HWND page) {
    WizardState& state = State();
    if (run.thread.running()) {
        return;
    }
    // The timer stops before ShowQueue, since a tick handled while messages are shown would enter
    // Finish a second time.
    KillTimer(page, kRunTimer);
    const ks::defgen::GenerationResult result = run.thread.Wait(state.queue);
    if (state.generation_cancel) {
        SetDlgItemTextA(page, DEFGEN_IDC_GENERATE_FILE, "");
        SetDlgItemTextA(page, DEFGEN_IDC_GENERATE_TABLE, "");
        SendDlgItemMessageA(page, DEFGEN_IDC_GENERATE_PROGRESS, PBM_SETPOS, 0, 0);
    }
    // The messages first: a status shown means the wizard may be left.
    ShowQueue(page);
    state.generation_running = false;
    SetWizardButtons(page, PSWIZB_BACK | PSWIZB_FINISH);
    SetDlgItemTextA(page, DEFGEN_IDC_STATUS, result.status.c_str());
}

// Waits for the worker's end while answering what it sends to the page
// (its progress), which a plain wait would never answer.
void WaitAnswering() {
    while (run.thread.running()) {
        // No handle is waited for, so only a sent message or the 50 ms limit ends the wait; the
        // limit lets the loop notice a thread that ended without sending anything.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kRunTimerMs, QS_SENDMESSAGE);
        MSG message;
        // The peek is made for its side effect: it delivers the messages sent by the worker.
        // PM_NOREMOVE leaves posted messages in the queue.
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

INT_PTR Notify(HWND page, const NMHDR& header) {
    WizardState& state = State();
    switch (header.code) {
        case PSN_SETACTIVE:
            Start(page);
            return Answer(page, 0);
        case PSN_QUERYCANCEL:
            if (state.generation_running) {
                // The run is told to stop, but the cancel itself is refused with TRUE; the wizard
                // can be closed once Finish has cleared generation_running.
                state.generation_cancel = true;
                run.thread.RequestCancel();
                return Answer(page, TRUE);
            }
            return Answer(page, FALSE);
        case PSN_WIZNEXT:
        case PSN_WIZBACK:
        case PSN_WIZFINISH:
            return Answer(page, state.generation_running ? -1 : 0);
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK GeneratePageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    return gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG:
                return TRUE;
            case WM_TIMER:
                if (w == kRunTimer) {
                    Finish(page);
                }
                return TRUE;
            case WM_NOTIFY:
                return Notify(page, *reinterpret_cast<const NMHDR*>(l));
            case WM_DESTROY:
                // The order avoids a deadlock: the run is asked to stop, its sent messages are
                // answered until it ends, and only then is it waited for. A plain Wait at once
                // could block this thread while the worker waits for the page to answer Progress.
                run.thread.RequestCancel();
                WaitAnswering();
                run.thread.Wait(State().queue);
                return FALSE;
            default:
                return FALSE;
        }
    });
}

}  // namespace ks::defwiz
