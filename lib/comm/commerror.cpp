#include "lib/comm/handlespace.h"

namespace ks::comm {

void RegisterCommError(DBCHANDLE hMsgQueue, const char* text, const char* detail) {
    DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR, text, detail);
}

}  // namespace ks::comm
