// No logon dialogs on this platform: the logon goes on with the attributes.
#include "lib/brisant/logon/logondialog.h"

namespace ks::brisant {

DialogOutcome ShowLogonDialog(DBCHANDLE /*queue*/, DBCHANDLE /*window*/, LogonData& /*data*/) {
    return DialogOutcome::none;
}

WaitCursor::WaitCursor(DBCHANDLE /*window*/) {}
WaitCursor::~WaitCursor() = default;

}  // namespace ks::brisant
