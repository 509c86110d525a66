// The entries of the window toolkit uiparts32 that the page uses: found in
// the toolkit the host program loaded, else loaded here. Without the
// toolkit the messages still show, in boxes of this library's own.
#pragma once

#include <windows.h>

#include <string>

#include "lib/dbc/messages/types.h"

namespace ks::library {

// The queue's messages in boxes owned by `owner` (KSCDisplayMsgQueueS); the
// queue is empty afterwards.
void ShowMessages(HWND owner, DBCHANDLE queue);

// The directory the user picks in the toolkit's dialog (KSCSelectDirectoryS,
// no title, no starting point, room for 511 characters); empty when the
// dialog is cancelled. Without the toolkit the reason is put in `queue`.
std::string PickDirectory(HWND owner, DBCHANDLE queue);

}  // namespace ks::library
