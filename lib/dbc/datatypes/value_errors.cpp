// The diagnostics of the value modules: an error with a catalog text, the type mismatch.
#include "lib/dbc/datatypes/value_errors.h"

#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::dbc {

void RegisterValueError(DBCHANDLE hMsgQueue, const KSTCHAR_T* state, const KSTCHAR_T* text) {
    DBCRegisterMsgS(hMsgQueue, state, 1, DBC_ERROR, text);
}

void RegisterTypeMismatch(DBCHANDLE hMsgQueue) {
    RegisterValueError(hMsgQueue, "HY000", DBCMSG_TYPE_MISMATCH_S);
}

std::string_view EffectiveText(const KSTCHAR_T* text, DBCLEN length) {
    DBCLEN n = DBCStrLenS(text, length);
    if (n <= 0) {
        return {};
    }
    std::string_view view(text, static_cast<std::size_t>(n));
    return view.substr(0, view.find('\0'));
}

}  // namespace ks::dbc
