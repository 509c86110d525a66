// The logon dialogs: the user id and password of a protected data source,
// the named environment, or both, asked on the caller's window. Windows
// shows them from the templates of the resource library; elsewhere no
// dialog is shown and the logon goes on with what the attributes give.
#pragma once

#include "lib/brisant/logon/logonattributes.h"
#include "lib/dbc/messages/types.h"

namespace ks::brisant {

enum class DialogOutcome {
    none,       // no dialog was asked for, or there is no window
    accepted,   // OK: the data holds what the user entered
    cancelled,  // code 100 registered
    failed,     // the dialog could not be shown; the reason is in the queue
};

// The template the data asks for: "BN_DIALOG_LOGON", "BN_DIALOG_LOGON_USER",
// "BN_DIALOG_LOGON_ENVIRONMENT", or null for none.
const char* LogonDialogTemplate(const LogonData& data);
// Whether the template asks for the user id and password.
bool AsksForUser(const char* dialog_template);

// Shows the dialog the data asks for, modally on `window`.
DialogOutcome ShowLogonDialog(DBCHANDLE queue, DBCHANDLE window, LogonData& data);

// The wait cursor on `window` while an object of this type lives.
class WaitCursor {
  public:
    explicit WaitCursor(DBCHANDLE window);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    [[maybe_unused]] void* previous_ = nullptr;  // the cursor to restore (Windows)
};

}  // namespace ks::brisant
