// The wire encoding: the fields every request and reply of the product
// family is made of, sent through and received from a transport connection.
//
// Every operation takes the caller's queue and the connection; those that
// carry text take the connection's code table (null: no translation).
// Senders only fill the send buffer; the caller ends a request with
// COMMSendS of 0 bytes. Receivers read through the receive buffer.
//
// Field encodings: a wire string is its bytes translated to the peer's code
// page and a byte 0; longs, unsigned longs and doubles are wire strings of
// "%ld", "%lu" and "%.18e"; a value's numbers are a count byte (0 to 4) and
// that many low-order bytes of the 32-bit value, most significant first.
//
// Receiving is bounded: a peer never makes the receiver write past a buffer
// or allocate more than kWireMaxValueLength + 1 bytes. A stream that ends in
// the middle of a reply, and a field that breaks the encoding, register
// "08S01" (code -1) once in the caller's queue.
#pragma once

#include <cstdint>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

// Longest character or binary value a receiver accepts.
inline constexpr DBCLEN kWireMaxValueLength = 16 * 1024 * 1024;
// Longest text of a received message-queue record.
inline constexpr DBCLEN kWireMaxMessageText = 511;

// In memory form of the timestamped record.
struct tagDBCSTAMPEDRECORD_S {
    std::int32_t kind;
    DBCTIMESTAMP timestamp;
    std::int32_t first_number;
    std::int32_t second_number;
    KSTCHAR_T* first_text;
    KSTCHAR_T* second_text;  // kinds 3 and 4 only
    KSTCHAR_T* third_text;   // kind 3 only
};
using DBCSTAMPEDRECORD_S = tagDBCSTAMPEDRECORD_S;
using PDBCSTAMPEDRECORD_S = tagDBCSTAMPEDRECORD_S*;

// COMMConnectS; a new native connection (use count 1) is greeted with the
// wire string "KESTRUM" (buffered, no reply), a pooled one is not.
DBCHANDLE DBCConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hCommEnv, DBCHANDLE hCodeTable,
                      const KSCHAR_T* ConnStr, DBCLEN cConnStr);

// cString may be DBC_NTS; null or empty sends the byte 0 alone.
DBCRETURN DBCSendStringS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                         const KSTCHAR_T* String, DBCLEN cString);
// Stores at most cStringMax - 1 characters and a 0 (String may be null: the
// string is read and dropped); the rest up to the peer's byte 0 is dropped.
DBCRETURN DBCReceiveStringS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                            KSTCHAR_T* String, DBCLEN cStringMax);

DBCRETURN DBCSendLongS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                       std::int32_t Long);
DBCRETURN DBCSendUnsignedLongS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                               std::uint32_t Long);
DBCRETURN DBCSendDoubleS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                         double Double);
// 0 after a failed receive or a field that is no number of 32 bits.
std::int32_t DBCReceiveLongS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable);
std::uint32_t DBCReceiveUnsignedLongS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect,
                                      DBCHANDLE hCodeTable);
double DBCReceiveDoubleS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable);

// Seven longs: year, month, day, hour, minute, second, fraction.
DBCRETURN DBCSendTimestampS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                            const DBCTIMESTAMP* Timestamp);
DBCRETURN DBCReceiveTimestampS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                               DBCTIMESTAMP* Timestamp);

// The public code of a run-time error number as a long (-1: not in the table).
DBCRETURN DBCSendErrnoS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, int Errno);
// The local error number of a public code; EINVAL for an unknown code.
int DBCReceiveErrnoS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect);

// Sends the image of hQueue, removing every record sent.
DBCRETURN DBCSendMsgQueueS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                           DBCHANDLE hQueue);
// Registers the received records in hQueue with this program's prefixes;
// transport faults go to hMsgQueue, whose code is returned.
DBCRETURN DBCReceiveMsgQueueS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                              DBCHANDLE hQueue);

// A null Value sends the byte 0 alone.
DBCRETURN DBCSendValueS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                        const DBCVALUE* Value);
// 0: no value or no data; a positive length: the data lies in Buffer; -1:
// it lies in a block of Heap. Character data is always terminated by us.
DBCLEN DBCReceiveValueS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                        DBCVALUE* Value, KSHEAP Heap, void* Buffer, DBCLEN cBufferMax);

// The string as a quoted literal with backslash escapes, no terminator.
DBCRETURN DBCSendQuotedStringS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                               const KSTCHAR_T* String, DBCLEN cString);

DBCRETURN DBCSendStampedRecordS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                                const DBCSTAMPEDRECORD_S* Record);
// Texts are read into Buffer (at most cBufferMax) and copied from Heap; a null
// Buffer or Record reads and drops them.
DBCRETURN DBCReceiveStampedRecordS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                                   DBCSTAMPEDRECORD_S* Record, KSHEAP Heap, KSTCHAR_T* Buffer,
                                   DBCLEN cBufferMax);
