// The "01004" data-truncated warning.
#include "lib/dbc/messages/truncation.h"

#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::dbc {

void RegisterTruncation(DBCHANDLE hMsgQueue) {
    // DBC_SUCCESS_WITH_INFO ranks last in DBCGetMsgCodeS, so this warning never hides an error in
    // the same queue.
    DBCRegisterMsgS(hMsgQueue, "01004", 1, DBC_SUCCESS_WITH_INFO, DBCMSG_DATA_TRUNCATED_S);
}

}  // namespace ks::dbc
