// Temporary indexed files: reads and starts.

#include <cstring>
#include <string>
#include <vector>

#include "lib/dbc/messages/dbcvmem.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/filetypes.h"
#include "lib/files/tempindex/tempindex.h"
#include "lib/files/tempindex/tempindex_access.h"
#include "lib/files/tempindex/tempindex_late.h"

namespace ks::files::temp {
namespace {

// Reads the slot of `element` into the handle's buffer; true when the record
// is not deleted, and it then becomes current.
bool TakeIfLive(DBCHANDLE queue, Handle& handle, std::uint32_t position) {
    if (!ReadSlot(queue, *handle.file, position, handle.temprec.data()) ||
        (handle.temprec[0] & kDeletedBit) != 0) {
        return false;
    }
    handle.readpos = position;
    handle.positioned = true;
    return true;
}

// From the cursor's element on, in `direction`, the first record that is not
// deleted (and, with `equal_to`, whose key still equals the probe, which
// `equal` says of the first element already); its element or null.
RECDESC FirstLive(DBCHANDLE queue, Handle& handle, Key* equal_to, RECDESC element, int direction,
                  bool equal = false) {
    KSHANDLE cursor = handle.keypostable[static_cast<std::size_t>(handle.readkey - 1)].recpos;
    for (; element != nullptr; element = ks_trsetpos(cursor, direction, nullptr), equal = false) {
        if (equal_to != nullptr && !equal && ProbeOrder(*equal_to, element) != 0) {
            return nullptr;
        }
        if (TakeIfLive(queue, handle, PositionOf(element))) {
            return element;
        }
    }
    return nullptr;
}

// The bytes of all components of a key.
std::uint32_t WholeLength(const KeyLayout& key) {
    std::uint32_t length = 0;
    for (const Component& c : key.components) {
        length += c.length;
    }
    return length;
}

// Where the handle's current record is what the search of an equal start
// would find, that element: the cursor of the key stands on it (the handle
// read by this key last, and nothing left the trees since), its key equals
// the probe and the element before it does not. Else null, the cursor where
// it was. A table read in the order of the key it is joined by starts each
// value where the read past the value before stopped: the search, a descent
// that reads a record at every level, is then spared.
RECDESC FirstInPlace(Handle& handle, Key& key, KSHANDLE cursor, int last_key) {
    if (last_key != handle.readkey || !handle.positioned ||
        handle.generation != handle.file->generation) {
        return nullptr;
    }
    RECDESC current = ks_trsetpos(cursor, KS_TR_CURRENT, nullptr);
    if (current != RecDescOf(handle.readpos) || ProbeOrder(key, current) != 0) {
        return nullptr;
    }
    ks::tree::TREEPOS here = *static_cast<ks::tree::PTREEPOS>(cursor);
    RECDESC before = ks_trsetpos(cursor, KS_TR_PREVIOUS, nullptr);
    const bool first = before == nullptr || ProbeOrder(key, before) != 0;
    ks_trsetpos(cursor, KS_TR_RESTORE, &here);
    return first ? current : nullptr;
}

// Searches key `key` of the handle by the probe record `record` and the
// relation; the record found becomes current. False when none qualifies.
// `last_key` is the key the handle read by before (see FirstInPlace).
bool Search(DBCHANDLE queue, Handle& handle, std::uint32_t keylen, int relation, const void* record,
            int last_key) {
    Key& key = handle.file->keys[static_cast<std::size_t>(handle.readkey - 1)];
    // Bytes that cover the whole key compare as the whole key.
    if (keylen >= WholeLength(key.layout)) {
        keylen = 0;
    }
    KSHANDLE cursor = handle.keypostable[static_cast<std::size_t>(handle.readkey - 1)].recpos;
    ProbeScope probe(key, keylen, record);
    RECDESC found = nullptr;
    switch (relation) {
        case FH_EQUAL: {
            // Over the whole key the tree's own search finds the one node of
            // that value; a part of the key may match several nodes.
            // Each search tells whether the element it found equals the
            // probe: it is not compared again.
            RECDESC e = FirstInPlace(handle, key, cursor, last_key);
            bool equal = e != nullptr;
            if (e == nullptr && keylen == 0) {
                e = SearchFirstEqual(key, cursor);
                equal = e != nullptr;
            } else if (e == nullptr) {
                e = SearchBound(key, cursor, false, &equal);
            }
            found = FirstLive(queue, handle, &key, e, KS_TR_NEXT, equal);
            break;
        }
        case FH_GREATER_OR_EQUAL:
        case FH_GREATER: {
            RECDESC e = SearchBound(key, cursor, relation == FH_GREATER);
            found = FirstLive(queue, handle, nullptr, e, KS_TR_NEXT);
            break;
        }
        case FH_LESS:
        case FH_LESS_OR_EQUAL: {
            RECDESC e = SearchBound(key, cursor, relation == FH_LESS_OR_EQUAL);
            e = ks_trsetpos(cursor, e == nullptr ? KS_TR_LAST : KS_TR_PREVIOUS, nullptr);
            found = FirstLive(queue, handle, nullptr, e, KS_TR_PREVIOUS);
            break;
        }
        default:
            break;
    }
    handle.generation = handle.file->generation;
    return found != nullptr;
}

// The next record in slot order, forward or backward.
DBCRETURN StepSlots(DBCHANDLE queue, Handle& handle, bool forward) {
    File& file = *handle.file;
    std::uint32_t slot = file.slot_size();
    std::uint32_t position = 0;
    if (handle.positioned) {
        if (!forward && handle.readpos == 0) {
            return DBC_NO_DATA;
        }
        position = forward ? handle.readpos + slot : handle.readpos - slot;
    } else if (!forward) {
        return DBC_NO_DATA;
    }
    for (;;) {
        if (position >= file.size) {
            return DBC_NO_DATA;
        }
        if (TakeIfLive(queue, handle, position)) {
            return DBC_SUCCESS;
        }
        if (!forward && position == 0) {
            return DBC_NO_DATA;
        }
        position = forward ? position + slot : position - slot;
    }
}

// Asks the processor for the record of the element after the cursor's in
// `direction` while the caller works on the current one: reads in the order
// of a key visit slots scattered over the file, each a wait for memory once
// the file outgrows the caches. Only a hint: the cursor stays, nothing
// faults.
void PrefetchFollowing(const Handle& handle, KSHANDLE cursor, int direction) {
    ks::tree::TREEPOS ahead = *static_cast<ks::tree::PTREEPOS>(cursor);
    if (RECDESC next = ks_trsetpos(&ahead, direction, nullptr); next != nullptr) {
        File& file = *handle.file;
        if (const KSBYTE_T* slot = BytesInPlace(file, PositionOf(next), file.slot_size())) {
            __builtin_prefetch(slot);
        }
    }
}

// The next record in the order of the handle's key, forward or backward.
DBCRETURN StepKey(DBCHANDLE queue, Handle& handle, bool forward) {
    if (handle.readkey < 1) {
        return DBC_NO_DATA;
    }
    IndexWaiting(queue, *handle.file);
    Replace(handle);
    KSHANDLE cursor = handle.keypostable[static_cast<std::size_t>(handle.readkey - 1)].recpos;
    int direction = forward ? KS_TR_NEXT : KS_TR_PREVIOUS;
    RECDESC e = ks_trsetpos(cursor, direction, nullptr);
    if (FirstLive(queue, handle, nullptr, e, direction) != nullptr) {
        PrefetchFollowing(handle, cursor, direction);
        return DBC_SUCCESS;
    }
    // Past either end the current record stays, as in slot order, so that
    // the reads can turn back from it.
    if (handle.positioned) {
        ks_trsetpos(cursor, KS_TR_ELEMENT, RecDescOf(handle.readpos));
    }
    return DBC_NO_DATA;
}

DBCRETURN Step(DBCHANDLE queue, DBCHANDLE hFile, bool forward, std::uint32_t* Length,
               void* Record) {
    Access access(queue, hFile);
    if (!access) {
        return DBCGetMsgCodeS(queue);
    }
    Handle& handle = access.handle();
    DBCRETURN found = DBC_SUCCESS;
    if (forward && handle.start) {
        handle.start = false;
    } else {
        handle.start = false;
        found = handle.readkey == 0 ? StepSlots(queue, handle, forward)
                                    : StepKey(queue, handle, forward);
    }
    if (found == DBC_SUCCESS) {
        Deliver(handle, Length, Record);
    } else {
        DBCRegisterMsgCodeS(queue, found);
    }
    return DBCGetMsgCodeS(queue);
}

// The record of the slot at `position` copied into `record`; false with
// "HY001".
bool CopyRecord(DBCHANDLE queue, File& file, std::uint32_t position, void* record) {
    const std::uint32_t reclen = file.layout.reclen;
    if (const KSBYTE_T* bytes = BytesInPlace(file, position, file.slot_size())) {
        std::memcpy(record, bytes + 1, reclen);
        return true;
    }
    return DBCGetVMemS(queue, file.vmem, position + 1, reclen, record) == DBC_SUCCESS;
}

// Reads on by the handle's key as StepKey does, passing over the records
// that hold `current`'s bytes in `spans`: their slots are looked at where
// the store keeps them, and only the record that ends the walk is made
// current (at the end of the key, the last one passed).
DBCRETURN StepPassing(DBCHANDLE queue, Handle& handle, const ks::files::RecordSpan* spans,
                      std::size_t count, const KSBYTE_T* current, std::uint64_t& passed,
                      std::uint32_t* length, void* record, void* previous) {
    File& file = *handle.file;
    IndexWaiting(queue, file);
    Replace(handle);
    KSHANDLE cursor = handle.keypostable[static_cast<std::size_t>(handle.readkey - 1)].recpos;
    std::vector<KSBYTE_T> scratch;
    bool any = false;
    std::uint32_t last = 0;
    for (RECDESC e = ks_trsetpos(cursor, KS_TR_NEXT, nullptr); e != nullptr;
         e = ks_trsetpos(cursor, KS_TR_NEXT, nullptr)) {
        const std::uint32_t position = PositionOf(e);
        const KSBYTE_T* slot = BytesInPlace(file, position, file.slot_size());
        if (slot == nullptr) {
            scratch.resize(file.slot_size());
            // A slot that cannot be read is passed by, as FirstLive does.
            if (!ReadSlot(queue, file, position, scratch.data())) {
                continue;
            }
            slot = scratch.data();
        }
        if ((slot[0] & kDeletedBit) != 0) {
            continue;
        }
        if (!ks::files::SameSpans(slot + 1, current, spans, count)) {
            if (any && !CopyRecord(queue, file, last, previous)) {
                return DBCGetMsgCodeS(queue);
            }
            if (!TakeIfLive(queue, handle, position)) {
                return DBCGetMsgCodeS(queue);
            }
            Deliver(handle, length, record);
            return DBCGetMsgCodeS(queue);
        }
        ++passed;
        any = true;
        last = position;
    }
    // The last record passed is current, as reading each would leave it.
    if (any && (!CopyRecord(queue, file, last, previous) || !TakeIfLive(queue, handle, last))) {
        return DBCGetMsgCodeS(queue);
    }
    if (handle.positioned) {
        ks_trsetpos(cursor, KS_TR_ELEMENT, RecDescOf(handle.readpos));
    }
    DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    return DBCGetMsgCodeS(queue);
}

}  // namespace
}  // namespace ks::files::temp

using namespace ks::files::temp;

bool TEMPReadNextPassingS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, const ks::files::RecordSpan* Spans,
                          std::size_t Count, const void* Current, std::uint32_t CurrentLength,
                          std::uint64_t& Passed, std::uint32_t* Length, void* Record,
                          void* Previous) {
    Access access(hMsgQueue, hFile);
    if (!access) {
        return true;  // reported
    }
    Handle& handle = access.handle();
    const std::uint32_t reclen = access.file().layout.reclen;
    if (handle.start || handle.readkey < 1 || !handle.positioned || CurrentLength != reclen ||
        Current == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < Count; ++i) {
        if (Spans[i].offset > reclen || Spans[i].length > reclen - Spans[i].offset) {
            return false;
        }
    }
    StepPassing(hMsgQueue, handle, Spans, Count, static_cast<const KSBYTE_T*>(Current), Passed,
                Length, Record, Previous);
    return true;
}

DBCRETURN TEMPReadFirstS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Key, int, std::uint32_t* Length,
                         void* Record) {
    Access access(hMsgQueue, hFile);
    if (!access || (Key != 0 && !access.UseKey(Key))) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    Handle& handle = access.handle();
    handle.start = false;
    handle.readkey = Key;
    handle.positioned = false;
    bool found = false;
    if (Key == 0) {
        found = StepSlots(hMsgQueue, handle, true) == DBC_SUCCESS;
    } else {
        IndexWaiting(hMsgQueue, *handle.file);
        KSHANDLE cursor = handle.keypostable[static_cast<std::size_t>(Key - 1)].recpos;
        RECDESC first = ks_trsetpos(cursor, KS_TR_FIRST, nullptr);
        found = FirstLive(hMsgQueue, handle, nullptr, first, KS_TR_NEXT) != nullptr;
        handle.generation = handle.file->generation;
    }
    if (found) {
        Deliver(handle, Length, Record);
    } else {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN TEMPReadNextS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int, std::uint32_t* Length,
                        void* Record) {
    return Step(hMsgQueue, hFile, true, Length, Record);
}

DBCRETURN TEMPReadPreviousS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int, std::uint32_t* Length,
                            void* Record) {
    return Step(hMsgQueue, hFile, false, Length, Record);
}

DBCRETURN TEMPStartS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,
                     std::uint32_t KeyLength, int Relation, void* Record) {
    Access access(hMsgQueue, hFile);
    if (!access) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    Handle& handle = access.handle();
    handle.start = false;
    const int last_key = handle.readkey;
    handle.readkey = -1;
    if (!access.UseKey(Key)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    handle.readkey = static_cast<int>(Key);
    IndexWaiting(hMsgQueue, access.file());
    handle.start = Search(hMsgQueue, handle, KeyLength, Relation, Record, last_key);
    if (!handle.start) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN TEMPReadRandomS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, int,
                          std::uint32_t* Length, void* Record) {
    Access access(hMsgQueue, hFile);
    if (!access) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    Handle& handle = access.handle();
    handle.start = false;
    if (!access.UseKey(Key)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const int last_key = handle.readkey;
    handle.readkey = static_cast<int>(Key);
    IndexWaiting(hMsgQueue, access.file());
    if (Search(hMsgQueue, handle, 0, FH_EQUAL, Record, last_key)) {
        Deliver(handle, Length, Record);
    } else {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
