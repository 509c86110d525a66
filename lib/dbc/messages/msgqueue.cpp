// The message queue: creating it, registering codes and records, moving, copying and reading them.
#include "lib/dbc/messages/msgqueue.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgprefixes.h"
#include "lib/dbc/messages/msgtext.h"

namespace {

PMSGQUEUE Queue(DBCHANDLE handle) {
    return static_cast<PMSGQUEUE>(handle);
}

// Zero for DBC_SUCCESS and for codes without a bit, which lets callers use a zero result to mean
// that a queue does not keep the code.
constexpr KSBYTE_T CodeBit(DBCRETURN code) {
    switch (code) {
        case DBC_INVALID_HANDLE:
            return DBC_CODE_INVALID_HANDLE;
        case DBC_ERROR:
            return DBC_CODE_ERROR;
        case DBC_SUCCESS_WITH_INFO:
            return DBC_CODE_SUCCESS_WITH_INFO;
        case DBC_STILL_EXECUTING:
            return DBC_CODE_STILL_EXECUTING;
        case DBC_NEED_DATA:
            return DBC_CODE_NEED_DATA;
        case DBC_NO_DATA:
            return DBC_CODE_NO_DATA;
        default:
            return 0;
    }
}

// The code a queue's set of code bits answers, for every set: the first
// of its codes in the order below.
constexpr std::array<DBCRETURN, 64> kCodeOfBits = [] {
    std::array<DBCRETURN, 64> codes{};
    for (std::size_t bits = 0; bits < codes.size(); ++bits) {
        // The answer for the empty set, and the fallback that stays when no listed code has its
        // bit set.
        codes[bits] = DBC_SUCCESS;
        // The list runs from highest to lowest priority and the first match ends the search. Bits
        // 0x22 hold DBC_ERROR and DBC_NO_DATA, so their entry is DBC_ERROR.
        for (DBCRETURN code : {DBC_INVALID_HANDLE, DBC_ERROR, DBC_NO_DATA, DBC_NEED_DATA,
                               DBC_STILL_EXECUTING, DBC_SUCCESS_WITH_INFO}) {
            if ((bits & CodeBit(code)) != 0) {
                codes[bits] = code;
                break;
            }
        }
    }
    return codes;
}();

// Codes that may be set and cleared without a record.
bool IsBareCode(DBCRETURN code) {
    // DBC_SUCCESS_WITH_INFO is left out, so its bit is set only through Register and cleared only
    // by DBCFreeMsgsS.
    return code != DBC_SUCCESS_WITH_INFO && CodeBit(code) != 0;
}

void CopyState(KSTCHAR_T (&target)[6], const KSTCHAR_T* state) {
    // A missing state counts as a general error.
    const KSTCHAR_T* source = state != nullptr ? state : "HY000";
    std::size_t n = 0;
    // Stops at five characters or an earlier NUL, so n is at most 5 and the memset below clears at
    // least one byte. A three-character state ends in three NULs.
    for (; n < 5 && source[n] != '\0'; ++n) {
        target[n] = source[n];
    }
    std::memset(target + n, 0, sizeof(target) - n);
}

// Adds one record at the tail of the queue, its text joined from the parts in order, null parts
// skipped. The text is built in two passes, one to measure and one to copy.
void Register(PMSGQUEUE queue, const KSTCHAR_T* state, std::int32_t native, DBCRETURN code,
              std::initializer_list<const KSTCHAR_T*> parts) {
    if (queue == nullptr || (code != DBC_ERROR && code != DBC_SUCCESS_WITH_INFO)) {
        return;
    }
    // Set before the exits below, so the queue's result shows the code even when its message is
    // dropped or cannot be stored.
    queue->codes |= CodeBit(code);
    // Running out of memory is kept as a flag, since storing a record for it would itself need
    // memory. DBCQueryMsgS turns the flag into a message.
    if (state != nullptr && std::strcmp(state, "HY001") == 0) {
        queue->memerror = -1;
        return;
    }
    // While the flag waits to be reported, later messages add only their code bit, so no record
    // registered after the condition is read ahead of it.
    if (queue->memerror != 0) {
        return;
    }
    std::size_t length = 0;
    for (const KSTCHAR_T* part : parts) {
        if (part != nullptr) {
            length += std::strlen(part);
        }
    }
    // Exactly 512 characters still fit, since the allocation below adds a byte for the NUL.
    if (length > DBC_MAX_MESSAGE_LENGTH) {
        return;
    }
    auto* record = static_cast<PSQLERR>(ks_hpalloc(queue->heap, sizeof(SQLERR)));
    if (record == nullptr) {
        return;
    }
    auto* text = static_cast<KSTCHAR_T*>(ks_hpalloc(queue->heap, length + 1));
    if (text == nullptr) {
        ks_hpfree(record);
        return;
    }
    KSTCHAR_T* end = text;
    for (const KSTCHAR_T* part : parts) {
        if (part != nullptr) {
            std::size_t n = std::strlen(part);
            std::memcpy(end, part, n);
            end += n;
        }
    }
    *end = '\0';
    record->code = code;
    CopyState(record->state, state);
    record->native = native;
    record->errmsg = text;
    // Text registered here is single-byte, including the converted text of a wide record that
    // CopyRecords passes on.
    record->unicode = 0;
    // A zero result means that the list did not take the record, so both blocks still belong to
    // this function and are released here.
    if (ks_lsinsert(queue->errors, KS_LS_TAIL, record) == 0) {
        ks_hpfree(text);
        ks_hpfree(record);
    }
}

void FreeRecord(PSQLERR record) {
    // The text goes first because its pointer is read from the record.
    ks_hpfree(record->errmsg);
    ks_hpfree(record);
}

// Walks as many records as the source held at the start, so a queue copied
// into itself ends.
void CopyRecords(PMSGQUEUE target, PMSGQUEUE source) {
    // Taken before the first insert: two records copied into their own queue make four, although
    // the walk could then go on into the new ones.
    int remaining = ks_lscount(source->errors);
    for (auto* node = source->errors->first; node != nullptr && remaining > 0;
         node = node->next, --remaining) {
        const auto* record = static_cast<const SQLERR*>(node->element);
        // Must outlive the call below, because for a wide record the view points into this string.
        std::string converted;
        std::string_view text = ks::dbc::RecordText(*record, converted);
        // The stored text already has its prefixes, so they are not added again. The target gets
        // code bits only from the records; bare codes and a pending out-of-memory flag of the
        // source do not come along. data() is NUL-terminated whether it comes from the record or
        // from the string.
        DBCRegisterMsgNoPrefixS(target, record->state, record->native, record->code, text.data());
    }
}

}  // namespace

// The queue record and its list live in the queue's own heap, so destroying that heap is all it
// takes to undo a partial creation or to end the queue.
DBCHANDLE DBCCreateMsgQueueS(DBCHANDLE hMsgQueue) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, DBC_MSGQUEUE_HEAP_SIZE);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* queue = static_cast<PMSGQUEUE>(DBCAllocS(hMsgQueue, heap, sizeof(MSGQUEUE)));
    // Stays null when either allocation fails, so the one check below covers both.
    KSLIST errors = queue != nullptr ? DBCCreateListS(hMsgQueue, heap) : nullptr;
    if (errors == nullptr) {
        ks_hpdestroy(heap);
        return nullptr;
    }
    *queue = {heap, errors, 0, 0};
    return queue;
}

void DBCDestroyMsgQueueS(DBCHANDLE hMsgQueue) {
    if (PMSGQUEUE queue = Queue(hMsgQueue)) {
        // This also frees the memory that the handle points to, so no copy of the handle may be
        // used afterwards.
        ks_hpdestroy(queue->heap);
    }
}

DBCRETURN DBCGetMsgCodeS(DBCHANDLE hMsgQueue) {
    PMSGQUEUE queue = Queue(hMsgQueue);
    // The mask keeps the index within the 64 entries, whatever the two upper bits of the byte
    // hold.
    return queue == nullptr ? DBC_SUCCESS : kCodeOfBits[queue->codes & (kCodeOfBits.size() - 1)];
}

void DBCRegisterMsgCodeS(DBCHANDLE hMsgQueue, DBCRETURN SqlCode) {
    PMSGQUEUE queue = Queue(hMsgQueue);
    if (queue != nullptr && IsBareCode(SqlCode)) {
        queue->codes |= CodeBit(SqlCode);
    }
}

void DBCResetMsgCodeS(DBCHANDLE hMsgQueue, DBCRETURN Code) {
    PMSGQUEUE queue = Queue(hMsgQueue);
    if (queue != nullptr && IsBareCode(Code)) {
        // The complement is computed as an int, so the cast brings it back to a byte: for 0x02 it
        // is 0xFD. Records with this code stay in the list and can still be read.
        queue->codes &= static_cast<KSBYTE_T>(~CodeBit(Code));
    }
}

void DBCRegisterMsgS(DBCHANDLE hMsgQueue, const KSTCHAR_T* State, std::int32_t NativeError,
                     DBCRETURN Code, const KSTCHAR_T* ErrorMsg1, const KSTCHAR_T* ErrorMsg2,
                     const KSTCHAR_T* ErrorMsg3) {
    const ks::dbc::MessagePrefixes& prefixes = ks::dbc::kMessagePrefixes;
    // The prefixes count towards the length limit, so a long prefix leaves less room for the
    // caller's text.
    Register(
        Queue(hMsgQueue), State, NativeError, Code,
        {prefixes.prefix1, prefixes.prefix2, prefixes.prefix3, ErrorMsg1, ErrorMsg2, ErrorMsg3});
}

void DBCRegisterMsgNoPrefixS(DBCHANDLE hMsgQueue, const KSTCHAR_T* State, std::int32_t NativeError,
                             DBCRETURN Code, const KSTCHAR_T* ErrorMsg1, const KSTCHAR_T* ErrorMsg2,
                             const KSTCHAR_T* ErrorMsg3) {
    Register(Queue(hMsgQueue), State, NativeError, Code, {ErrorMsg1, ErrorMsg2, ErrorMsg3});
}

void DBCMoveMessagesS(DBCHANDLE hTargetMsgQueue, DBCHANDLE hSourceMsgQueue) {
    // Moving a queue into itself leaves it as it is.
    if (hTargetMsgQueue == nullptr || hSourceMsgQueue == nullptr ||
        hTargetMsgQueue == hSourceMsgQueue) {
        return;
    }
    // Only a wide record's text allocates; when that fails the source keeps
    // its records.
    ks::GuardVoidEntry(
        [&] {
            CopyRecords(Queue(hTargetMsgQueue), Queue(hSourceMsgQueue));
            // Must follow the copy, which reads the records freed here. It also clears the
            // source's code bits, so a caller who needs the source's result reads it before the
            // move, as PassMessagesOn does.
            DBCFreeMsgsS(hSourceMsgQueue);
        },
        ks::dbc::ReportTo(hTargetMsgQueue));
}

void DBCCopyMessagesS(DBCHANDLE hTargetMsgQueue, DBCHANDLE hSourceMsgQueue) {
    if (hTargetMsgQueue != nullptr && hSourceMsgQueue != nullptr) {
        ks::GuardVoidEntry([&] { CopyRecords(Queue(hTargetMsgQueue), Queue(hSourceMsgQueue)); },
                           ks::dbc::ReportTo(hTargetMsgQueue));
    }
}

void DBCFreeMsgsS(DBCHANDLE hMsgQueue) {
    PMSGQUEUE queue = Queue(hMsgQueue);
    if (queue == nullptr) {
        return;
    }
    queue->codes = 0;
    // Each pass positions the list on its first record, and ks_lsdelete, which is given only the
    // list, relies on that position. The loop ends when no record is left.
    while (auto* record = static_cast<PSQLERR>(ks_lssetpos(queue->errors, KS_LS_FIRST, nullptr))) {
        ks_lsdelete(queue->errors);
        FreeRecord(record);
    }
}

// Tries the oldest record, then the pending out-of-memory condition, then reports an empty queue.
// Reading does not touch the code bits, so DBCGetMsgCodeS gives the same answer before and after.
DBCRETURN DBCQueryMsgS(DBCHANDLE hMsgQueue, DBCRETURN* Code, KSTCHAR_T* State,
                       std::int32_t* NativeError, KSTCHAR_T* ErrorMsg, DBCLEN cErrorMsgMax,
                       DBCLEN* cErrorMsg) {
    ks::dbc::QueryOutputs out{Code, State, NativeError, ErrorMsg, cErrorMsgMax, cErrorMsg};
    PMSGQUEUE queue = Queue(hMsgQueue);
    if (queue != nullptr) {
        if (auto* record = static_cast<PSQLERR>(ks_lssetpos(queue->errors, KS_LS_FIRST, nullptr))) {
            // Converting a wide record's text may fail: the record then stays,
            // and the queue reports the lack of memory after it.
            const bool written = ks::GuardEntry(
                false,
                [&] {
                    ks::dbc::WriteRecord(out, *record);
                    return true;
                },
                ks::dbc::ReportTo(hMsgQueue));
            if (!written) {
                return DBC_ERROR;
            }
            // Removed only after it has been written out, while the list is still positioned on it
            // from the lookup above.
            ks_lsdelete(queue->errors);
            FreeRecord(record);
            return DBC_SUCCESS;
        }
        if (queue->memerror != 0) {
            ks::dbc::WriteOutOfMemory(out, ks::dbc::kMessagePrefixes.out_of_memory);
            // Clearing the flag makes the report a single one and lets Register store records
            // again.
            queue->memerror = 0;
            return DBC_SUCCESS;
        }
    }
    ks::dbc::WriteNothing(out);
    return DBC_NO_DATA;
}
