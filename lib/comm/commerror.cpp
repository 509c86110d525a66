// A transport's error registered in the message queue as "HY000", native 0.
#include "lib/comm/handlespace.h"

namespace ks::comm {

void RegisterCommError(DBCHANDLE hMsgQueue, const char* text, const char* detail) {
    DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR, text, detail);
}

}  // namespace ks::comm
