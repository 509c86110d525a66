// Without windows the repository connection page has no controls to read:
// its procedure does nothing and its connect gives no connection (the
// window-free connects are ConnectInternalRepository and
// ConnectOdbcRepository).
#include "generator/library/tlmgen.h"
#include "lib/base/platform/entryguard.h"

extern "C" {

TLMGENDIALOGRESULT TLMGENConnectDialogProc(TLMGENWINDOW /*Window*/, TLMGENMESSAGE /*Message*/,
                                           TLMGENWPARAM /*wParam*/, TLMGENLPARAM /*lParam*/) {
    return ks::GuardEntry(TLMGENDIALOGRESULT{0}, [] { return TLMGENDIALOGRESULT{0}; });
}

PDBSCONNECTION_S TLMGENConnect(TLMGENWINDOW /*Window*/) {
    return ks::GuardEntry(static_cast<PDBSCONNECTION_S>(nullptr),
                          [] { return static_cast<PDBSCONNECTION_S>(nullptr); });
}

}  // extern "C"
