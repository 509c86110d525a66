// defwiz32's start and stop order.
#include "generator/schema/wizard/program/defwiz_win32.h"

#include <commctrl.h>

#include "generator/schema/defgen/defgen.h"
#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "lib/dbc/messages/msgqueue.h"
#include "toolkit/uiparts.h"

namespace ks::defwiz {

int DefGenRunProgram(HINSTANCE instance) {
    WizardState& state = State();
    state.instance = instance;
    // The list view and progress bar classes must be registered before a dialog template that uses
    // them is created.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    KSCInitControlsS();
    state.file_icon = LoadIconA(instance, "DEFGEN_ICON_FILE_DESCRIPTION");

    // The queue comes before everything that reports to it and goes last. Without it there is
    // nowhere to report, so the program ends here.
    state.queue = DBCCreateMsgQueueS(nullptr);
    if (state.queue == nullptr) {
        return 1;
    }
    state.work = DefGenOpenWorkDataSource(state.queue);
    const bool started = state.work != nullptr;
    if (started) {
        DefGenRunWizard();
        DefGenDisconnectRepository(GetDesktopWindow());
        DefGenCloseWorkDataSource(state.queue, state.work);
        state.work = nullptr;
    }
    // Reached on both paths, and before the queue is destroyed, because the messages live in it.
    ShowQueue(GetDesktopWindow());
    DBCDestroyMsgQueueS(state.queue);
    state.queue = nullptr;
    return started ? 0 : 1;
}

}  // namespace ks::defwiz
