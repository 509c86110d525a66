// The message queue that every operation of the library reports through.
//
// A queue collects a set of result codes and a list of diagnostic records
// (result code, SQLSTATE, native error number, text). Operations register
// what they report and return DBCGetMsgCodeS of the queue; the caller reads
// the records oldest first with DBCQueryMsgS. "HY001" is never stored as a
// record: it marks an out-of-memory condition that is reported once, after
// every stored record, with the deliverable's out-of-memory text.
//
// Queues and their records cross library boundaries by layout, so the
// records below keep their field order. A queue takes no lock of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"

struct tagSQLERR {
    DBCRETURN code;       // -1 or 1
    KSTCHAR_T state[6];   // five-character SQLSTATE and its NUL
    std::int32_t native;  // native error number of the reporting layer
    KSTCHAR_T* errmsg;    // full text, prefixes included, in the queue heap
    KSBYTE_T unicode;     // nonzero: errmsg holds NUL-terminated UTF-16 text
};
using SQLERR = tagSQLERR;
using PSQLERR = tagSQLERR*;

struct tagMSGQUEUE {
    KSHEAP heap;     // holds the queue record, its list, records and texts
    KSLIST errors;   // PSQLERR in registration order
    int memerror;    // -1 while an out-of-memory condition waits to be reported
    KSBYTE_T codes;  // set of the codes met, one bit per code
};
using MSGQUEUE = tagMSGQUEUE;
using PMSGQUEUE = tagMSGQUEUE*;

// Bits of the code set.
constexpr KSBYTE_T DBC_CODE_INVALID_HANDLE = 0x01;
constexpr KSBYTE_T DBC_CODE_ERROR = 0x02;
constexpr KSBYTE_T DBC_CODE_SUCCESS_WITH_INFO = 0x04;
constexpr KSBYTE_T DBC_CODE_STILL_EXECUTING = 0x08;
constexpr KSBYTE_T DBC_CODE_NEED_DATA = 0x10;
constexpr KSBYTE_T DBC_CODE_NO_DATA = 0x20;

// Longest message text, prefixes included; a longer message is dropped whole.
constexpr std::size_t DBC_MAX_MESSAGE_LENGTH = 512;
// Area size of a queue's heap.
constexpr KSSIZE_T DBC_MSGQUEUE_HEAP_SIZE = 1024;

// A new, empty queue, or null; the errors of the creation itself go to
// `hMsgQueue` (which may be null).
DBCHANDLE DBCCreateMsgQueueS(DBCHANDLE hMsgQueue);
void DBCDestroyMsgQueueS(DBCHANDLE hMsgQueue);

// The worst code met, by priority: -2, -1, 100, 99, 2, 1; else 0.
DBCRETURN DBCGetMsgCodeS(DBCHANDLE hMsgQueue);
namespace ks::dbc {

// DBCGetMsgCodeS for hot paths: a queue that has met no code answers without
// a call.
inline DBCRETURN MsgCode(DBCHANDLE hMsgQueue) {
    const auto* queue = static_cast<const tagMSGQUEUE*>(hMsgQueue);
    return queue == nullptr || queue->codes == 0 ? DBC_SUCCESS : DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace ks::dbc

// Set or clear the bit of -2, -1, 2, 99 or 100; other codes change nothing.
void DBCRegisterMsgCodeS(DBCHANDLE hMsgQueue, DBCRETURN SqlCode);
void DBCResetMsgCodeS(DBCHANDLE hMsgQueue, DBCRETURN Code);

// Records a message of code -1 or 1 (other codes are ignored) whose text is
// the deliverable's prefixes followed by the given parts, without separators.
void DBCRegisterMsgS(DBCHANDLE hMsgQueue, const KSTCHAR_T* State, std::int32_t NativeError,
                     DBCRETURN Code, const KSTCHAR_T* ErrorMsg1,
                     const KSTCHAR_T* ErrorMsg2 = nullptr, const KSTCHAR_T* ErrorMsg3 = nullptr);
// The same without the prefixes, for texts that already carry their origin.
void DBCRegisterMsgNoPrefixS(DBCHANDLE hMsgQueue, const KSTCHAR_T* State, std::int32_t NativeError,
                             DBCRETURN Code, const KSTCHAR_T* ErrorMsg1,
                             const KSTCHAR_T* ErrorMsg2 = nullptr,
                             const KSTCHAR_T* ErrorMsg3 = nullptr);

// Re-registers every record of the source in the target, then clears the
// source (move) or leaves it untouched (copy).
void DBCMoveMessagesS(DBCHANDLE hTargetMsgQueue, DBCHANDLE hSourceMsgQueue);
void DBCCopyMessagesS(DBCHANDLE hTargetMsgQueue, DBCHANDLE hSourceMsgQueue);

// Pops the oldest record into the outputs (each may be null): 0 when one was
// returned, 100 when the queue is empty or null. `cErrorMsgMax` is the
// capacity of `ErrorMsg` including its NUL; the text is cut silently, and
// `cErrorMsg` receives the full text's length without trailing blanks, plus
// one. After the last record a pending out-of-memory condition is returned
// once as "HY001". -1 when memory runs out while converting a wide record's
// text: the record stays, and "HY001" is pending.
DBCRETURN DBCQueryMsgS(DBCHANDLE hMsgQueue, DBCRETURN* Code, KSTCHAR_T* State,
                       std::int32_t* NativeError, KSTCHAR_T* ErrorMsg, DBCLEN cErrorMsgMax,
                       DBCLEN* cErrorMsg);

// Clears the code set and frees every record; a pending out-of-memory
// condition stays.
void DBCFreeMsgsS(DBCHANDLE hMsgQueue);
