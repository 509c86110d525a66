// The Connect page: the generator library's repository connection page,
// hosted (every message goes to it); Next replaces the repository
// connection by the one the page makes.
// unity: alone
#include <windows.h>

#include <prsht.h>

#include "generator/library/tlmgen.h"
#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/pages/pages_win32.h"
#include "lib/gui/window/dialogguard.h"

namespace ks::defwiz {

namespace {

LRESULT Next(HWND page) {
    WaitCursor wait;
    DefGenDisconnectRepository(page);
    State().repository = TLMGENConnect(page);
    return State().repository == nullptr ? -1 : 0;
}

}  // namespace

INT_PTR CALLBACK ConnectPageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    return gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(l);
            if (header->code == PSN_SETACTIVE) {
                SetWizardButtons(page, PSWIZB_NEXT);
                return Answer(page, 0);
            }
            if (header->code == PSN_WIZNEXT) {
                return Answer(page, Next(page));
            }
        }
        return TLMGENConnectDialogProc(page, message, w, l);
    });
}

}  // namespace ks::defwiz
