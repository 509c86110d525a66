// The editor's and the settings' dialogs as the File Descriptions page
// calls them, with the program's state.
#include "generator/schema/wizard/pagekit/dialogcalls.h"

#include "generator/schema/editor/editfiledescription.h"
#include "generator/schema/settings/settingsdialogs.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"

namespace ks::defwiz {

// Opens the editor and the two settings dialogs with the instance and repository from the shared
// State(), so the page needs to know neither; a dialog result of 1 means changed or confirmed, any
// other value false.
bool EditFileDescriptionOf(HWND, const std::string& descriptor, const std::string& record) {
    const WizardState& state = State();
    return EditFileDescription(state.instance, state.repository, descriptor.c_str(),
                               record.c_str()) == 1;
}

void ShowSettingsDialog(HWND owner) {
    WizardState& state = State();
    // The static_cast is not checked at run time, so the state's queue must really be a MSGQUEUE.
    DefGenSettingsDialog(state.instance, owner, static_cast<MSGQUEUE*>(state.queue),
                         state.repository);
}

bool ConfirmUsePreferences(HWND owner) {
    WizardState& state = State();
    return DefGenUsePreferencesDialog(state.instance, owner, static_cast<MSGQUEUE*>(state.queue),
                                      state.repository) == 1;
}

}  // namespace ks::defwiz
