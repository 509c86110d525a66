// A shared object with its own copy of the foundation: registers one message
// and one out-of-memory condition in a fresh queue and hands back both texts.
#include "lib/dbc/messages/msgqueue.h"

extern "C" KS_EXPORT int KS_PROBE_ENTRY(char* text, int text_max, char* out_of_memory,
                                        int oom_max) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    if (queue == nullptr) {
        return -1;
    }
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Sample");
    DBCRETURN first = DBCQueryMsgS(queue, nullptr, nullptr, nullptr, text, text_max, nullptr);
    DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, "ignored");
    DBCRETURN second =
        DBCQueryMsgS(queue, nullptr, nullptr, nullptr, out_of_memory, oom_max, nullptr);
    DBCDestroyMsgQueueS(queue);
    return first == DBC_SUCCESS && second == DBC_SUCCESS ? 0 : -1;
}
