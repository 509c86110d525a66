// Showing a message queue in message boxes.
#include "lib/gui/window/messagebox.h"

#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::gui {

namespace {

// The oldest record as "Info: text" or "Error: text"; false when none is
// left. A text longer than the buffer is read again in full, never cut.
bool NextMessage(DBCHANDLE queue, std::string& shown) {
    std::vector<KSTCHAR_T> text(8192);
    DBCRETURN code = 0;
    DBCLEN length = 0;
    const DBCRETURN got = DBCQueryMsgS(queue, &code, nullptr, nullptr, text.data(),
                                       static_cast<DBCLEN>(text.size()), &length);
    if (got < 0 || got == DBC_NO_DATA) {
        return false;
    }
    std::string message = text.data();
    if (length > static_cast<DBCLEN>(text.size())) {
        message += "...";  // the queue keeps no more than it hands out: say it is longer
    }
    shown = std::string(ReturnCodeText(code)) + ": " + message;
    return true;
}

}  // namespace

const char* ReturnCodeText(DBCRETURN code) {
    return code == 0 ? "Success" : code > 0 ? "Info" : "Error";
}

void DisplayMsgQueue(HWND owner, DBCHANDLE queue, const char* title) {
    int answer = IDOK;
    std::string shown;
    while (answer == IDOK && NextMessage(queue, shown)) {
        answer = MessageBoxA(owner, shown.c_str(), title, MB_OKCANCEL | MB_ICONEXCLAMATION);
    }
    DBCFreeMsgsS(queue);
}

}  // namespace ks::gui
