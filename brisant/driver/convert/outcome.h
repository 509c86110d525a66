// The diagnostics the conversions between the application's C types and
// the engine's values register, with ODBC's SQLSTATEs and texts.
#pragma once

#include <memory>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver::convert {

inline void RegisterNotSupported(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "07006", 0, DBC_ERROR, "Data conversion is not supported");
}
inline void RegisterOutOfRange(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "22003", 0, DBC_ERROR, "Numeric value out of range");
}
inline void RegisterFractionCut(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "01S07", 0, DBC_SUCCESS_WITH_INFO, "Fractional truncation");
}
inline void RegisterBadCharacter(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "22018", 0, DBC_ERROR, "Invalid character value for cast specification");
}
inline void RegisterDatetimeOverflow(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "22008", 0, DBC_ERROR, "Datetime field overflow");
}
inline void RegisterBadLength(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HY090", 0, DBC_ERROR, "Invalid string or buffer length");
}

// A queue of its own for a library call whose warnings the caller reads
// apart from what the caller's queue already holds.
struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using ScratchQueue = std::unique_ptr<void, QueueDeleter>;

inline ScratchQueue MakeScratchQueue(DBCHANDLE parent) {
    return ScratchQueue(DBCCreateMsgQueueS(parent));
}

}  // namespace ks::driver::convert
