// The message-queue image and the timestamped record.
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace {

// Each record of the image is preceded by this value; any other value in its place stops the
// receiver's loop.
constexpr std::int32_t kRecordMarker = 0;
constexpr std::int32_t kEndMarker = DBC_NO_DATA;
constexpr std::int32_t kEndOutOfMemory = -1;

// A received text in `buffer`, copied to the heap for `field` when both are
// given.
void ReceiveText(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table, KSHEAP heap,
                 KSTCHAR_T* buffer, DBCLEN capacity, KSTCHAR_T** field) {
    // Without a usable buffer the text is still read from the stream, but `*field` stays as the
    // caller set it.
    const bool keep = buffer != nullptr && capacity > 0;
    DBCReceiveStringS(queue, connection, table, keep ? buffer : nullptr, capacity);
    // The heap copy is needed because the same buffer receives the next text of the record.
    if (keep && field != nullptr) {
        *field = DBCStrAllocS(queue, heap, buffer, DBC_NTS);
    }
}

}  // namespace

DBCRETURN DBCSendMsgQueueS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                           DBCHANDLE hQueue) {
    // The overall code goes first, read before the loop below takes the records out of hQueue.
    DBCSendLongS(hMsgQueue, hConnect, hCodeTable, DBCGetMsgCodeS(hQueue));
    DBCRETURN code = 0;
    KSTCHAR_T state[6] = {};
    std::int32_t native = 0;
    KSTCHAR_T text[DBC_MAX_MESSAGE_LENGTH];
    DBCRETURN status;
    while ((status = DBCQueryMsgS(hQueue, &code, state, &native, text, sizeof text, nullptr)) ==
           DBC_SUCCESS) {
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, kRecordMarker);
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, code);
        DBCSendStringS(hMsgQueue, hConnect, hCodeTable, state, DBC_NTS);
        DBCSendLongS(hMsgQueue, hConnect, hCodeTable, native);
        DBCSendStringS(hMsgQueue, hConnect, hCodeTable, text, DBC_NTS);
    }
    // The status that ended the loop serves as the end marker, so the peer also learns when the
    // list stopped for a reason other than running out of records.
    return DBCSendLongS(hMsgQueue, hConnect, hCodeTable, status);
}

DBCRETURN DBCReceiveMsgQueueS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                              DBCHANDLE hQueue) {
    // A fault already reported (by the reply's earlier fields) is not reported twice.
    const bool reported = DBCGetMsgCodeS(hMsgQueue) == DBC_ERROR;
    // Faults met while reading go to a queue of their own, so `broken` sees only those of this
    // call and not older ones in hMsgQueue or the records meant for hQueue.
    DBCHANDLE transport = DBCCreateMsgQueueS(hMsgQueue);
    if (transport == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const auto broken = [&] {
        const DBCRETURN code = DBCGetMsgCodeS(transport);
        return code == DBC_ERROR || code == DBC_NO_DATA;
    };
    const std::int32_t overall = DBCReceiveLongS(transport, hConnect, hCodeTable);
    std::int32_t marker = DBCReceiveLongS(transport, hConnect, hCodeTable);
    // A failed receive returns 0, which equals kRecordMarker, so the marker alone would keep the
    // loop running on a dead stream; `broken` ends it.
    while (marker == kRecordMarker && !broken()) {
        const std::int32_t code = DBCReceiveLongS(transport, hConnect, hCodeTable);
        KSTCHAR_T state[6];
        DBCReceiveStringS(transport, hConnect, hCodeTable, state, sizeof state);
        const std::int32_t native = DBCReceiveLongS(transport, hConnect, hCodeTable);
        KSTCHAR_T text[kWireMaxMessageText + 1];
        DBCReceiveStringS(transport, hConnect, hCodeTable, text, sizeof text);
        // A record whose fields did not all arrive is dropped, not registered with zeros or a
        // partial text.
        if (broken()) {
            break;
        }
        DBCRegisterMsgS(hQueue, state, native, static_cast<DBCRETURN>(code), text);
        marker = DBCReceiveLongS(transport, hConnect, hCodeTable);
    }
    // A marker such as 7 is neither a record nor an end. After a fault the marker means nothing,
    // so no second error is added.
    if (!broken() && marker != kEndMarker && marker != kEndOutOfMemory) {
        ks::wire::ReportProtocolError(transport, "a message list without its end");
    }
    DBCRegisterMsgCodeS(hQueue, static_cast<DBCRETURN>(overall));
    // The faults move to the caller's queue only when it had no error on entry; otherwise they
    // vanish with the temporary queue.
    if (DBCGetMsgCodeS(transport) == DBC_ERROR && !reported) {
        DBCMoveMessagesS(hMsgQueue, transport);
        DBCRegisterMsgCodeS(hMsgQueue, DBC_ERROR);
    }
    DBCDestroyMsgQueueS(transport);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCSendStampedRecordS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                                const DBCSTAMPEDRECORD_S* Record) {
    // A null Record goes out as a zeroed one of kind 0: a complete record with one empty text. The
    // copy is shallow, so the texts stay the caller's.
    const DBCSTAMPEDRECORD_S record = Record != nullptr ? *Record : DBCSTAMPEDRECORD_S{};
    DBCSendLongS(hMsgQueue, hConnect, hCodeTable, record.kind);
    DBCSendTimestampS(hMsgQueue, hConnect, hCodeTable, &record.timestamp);
    DBCSendLongS(hMsgQueue, hConnect, hCodeTable, record.first_number);
    DBCSendLongS(hMsgQueue, hConnect, hCodeTable, record.second_number);
    DBCSendStringS(hMsgQueue, hConnect, hCodeTable, record.first_text, DBC_NTS);
    // The kind decides how many texts follow: three for kind 3, two for kind 4, one for others.
    // DBCReceiveStampedRecordS repeats these tests, and both must change together or the stream
    // gets out of step.
    if (record.kind == 3 || record.kind == 4) {
        DBCSendStringS(hMsgQueue, hConnect, hCodeTable, record.second_text, DBC_NTS);
    }
    if (record.kind == 3) {
        DBCSendStringS(hMsgQueue, hConnect, hCodeTable, record.third_text, DBC_NTS);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCReceiveStampedRecordS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                                   DBCSTAMPEDRECORD_S* Record, KSHEAP Heap, KSTCHAR_T* Buffer,
                                   DBCLEN cBufferMax) {
    // Zeroed first, so texts that the kind does not carry stay null, such as second_text for kind
    // 1.
    DBCSTAMPEDRECORD_S record{};
    record.kind = DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable);
    DBCReceiveTimestampS(hMsgQueue, hConnect, hCodeTable, &record.timestamp);
    record.first_number = DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable);
    record.second_number = DBCReceiveLongS(hMsgQueue, hConnect, hCodeTable);
    // With no Record to hold the pointers, the texts are only read and dropped, and nothing is
    // allocated from Heap.
    KSTCHAR_T* const buffer = Record != nullptr ? Buffer : nullptr;
    const auto text = [&](KSTCHAR_T** field) {
        ReceiveText(hMsgQueue, hConnect, hCodeTable, Heap, buffer, cBufferMax, field);
    };
    text(&record.first_text);
    if (record.kind == 3 || record.kind == 4) {
        text(&record.second_text);
    }
    if (record.kind == 3) {
        text(&record.third_text);
    }
    // The record is stored after a failed receive too, with 0 for numbers that did not arrive, so
    // the returned code must be checked before it is used.
    if (Record != nullptr) {
        *Record = record;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
