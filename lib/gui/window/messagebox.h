// A message queue shown to the user: one box per record, oldest first,
// "Info: text" or "Error: text" under the message title; Cancel discards the
// records not yet shown. The queue is empty afterwards.
#pragma once

#include <windows.h>

#include "lib/dbc/messages/types.h"

namespace ks::gui {

void DisplayMsgQueue(HWND owner, DBCHANDLE queue, const char* title);

// "Success" for 0, "Info" for a positive code, "Error" for a negative one.
const char* ReturnCodeText(DBCRETURN code);

}  // namespace ks::gui
