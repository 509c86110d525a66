// Without windows the repository connection page has no controls to read:
// its procedure does nothing and its connect gives no connection (the
// window-free connects are ConnectInternalRepository and
// ConnectOdbcRepository).
#include "generator/library/tlmgen.h"

extern "C" {

TLMGENDIALOGRESULT TLMGENConnectDialogProc(TLMGENWINDOW /*Window*/, TLMGENMESSAGE /*Message*/,
                                           TLMGENWPARAM /*wParam*/, TLMGENLPARAM /*lParam*/) {
    return 0;
}

PDBSCONNECTION_S TLMGENConnect(TLMGENWINDOW /*Window*/) {
    return nullptr;
}

}  // extern "C"
