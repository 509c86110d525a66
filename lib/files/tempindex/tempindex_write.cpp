// Temporary indexed files: write, rewrite and delete of records.

#include <optional>
#include <vector>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbcvmem.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backend.h"
#include "lib/files/tempindex/tempindex.h"
#include "lib/files/tempindex/tempindex_access.h"
#include "lib/files/tempindex/tempindex_late.h"

namespace ks::files::temp {
namespace {

constexpr KSBYTE_T kLive = 0;

// Whether a live record other than `self` holds `record`'s value of key
// `key`; the first deleted one that does is kept in `deleted`.
bool HoldsLiveEqual(DBCHANDLE queue, File& file, Key& key, const void* record,
                    std::optional<std::uint32_t> self, std::optional<std::uint32_t>& deleted) {
    ProbeScope probe(key, 0, record);
    KSBYTE_T indicator = 0;
    for (RECDESC e = ks_trsetpos(key.cursor, KS_TR_SEARCH_FIRST, kProbe);
         e != nullptr && CompareNodes(&key, kProbe, e) == 0;
         e = ks_trsetpos(key.cursor, KS_TR_NEXT, nullptr)) {
        std::uint32_t position = PositionOf(e);
        if (position == self || DBCGetVMemS(queue, file.vmem, position, 1, &indicator) != 0) {
            continue;
        }
        if ((indicator & kDeletedBit) == 0) {
            return true;
        }
        if (!deleted) {
            deleted = position;
        }
    }
    return false;
}

// The slot of a record whose key `key` equals `record`'s: a live one other
// than `self` gives "23000" (false); a deleted one is kept in `deleted`.
bool UniqueValueFree(DBCHANDLE queue, File& file, Key& key, const void* record,
                     std::optional<std::uint32_t> self, std::optional<std::uint32_t>& deleted) {
    if (HoldsLiveEqual(queue, file, key, record, self, deleted)) {
        DBCRegisterMsgS(queue, "23000", -1, DBC_ERROR,
                        "A record with this key value already exists ", file.name.c_str());
        return false;
    }
    return true;
}

// Checks every unique key of `record`; a key whose value `old` already holds
// is not checked again.
bool UniqueKeysFree(DBCHANDLE queue, File& file, const void* record, const KSBYTE_T* old,
                    std::optional<std::uint32_t> self, std::optional<std::uint32_t>& deleted) {
    for (Key& key : file.keys) {
        if (!key.layout.unique ||
            (old != nullptr &&
             CompareRecords(key.layout, 0, old, static_cast<const KSBYTE_T*>(record)) == 0)) {
            continue;
        }
        if (!UniqueValueFree(queue, file, key, record, self, deleted)) {
            return false;
        }
    }
    return true;
}

DBCRETURN PutSlot(DBCHANDLE queue, File& file, std::uint32_t position, const void* record) {
    if (DBCPutVMemS(queue, file.vmem, position, 1, &kLive) != DBC_SUCCESS) {
        return DBC_ERROR;
    }
    return DBCPutVMemS(queue, file.vmem, position + 1, file.layout.reclen, record);
}

bool Insert(DBCHANDLE queue, Key& key, std::uint32_t position, const void* record) {
    ProbeScope probe(key, 0, record, RecDescOf(position));
    return ks::dbc::SuccessOrNoMemory(queue, ks_trinsert(key.tree, RecDescOf(position)) != 0) ==
           DBC_SUCCESS;
}

// Writes `record` into the slot at `position`, which holds `old`, and moves
// the slot in every key whose value changes. False when the old record stays.
bool ReplaceSlot(DBCHANDLE queue, File& file, std::uint32_t position, const KSBYTE_T* old,
                 const void* record) {
    std::vector<Key*> moved;
    for (Key& key : file.keys) {
        if (CompareRecords(key.layout, 0, old, static_cast<const KSBYTE_T*>(record)) != 0 &&
            ks_trsetpos(key.cursor, KS_TR_ELEMENT, RecDescOf(position)) != nullptr) {
            ks_trdelete(key.cursor);
            moved.push_back(&key);
        }
    }
    if (!moved.empty()) {
        ++file.generation;
    }
    // A failed write keeps the old record, which then goes back in place.
    bool written = PutSlot(queue, file, position, record) == DBC_SUCCESS;
    for (Key* key : moved) {
        Insert(queue, *key, position, written ? record : old);
    }
    return written;
}

// Writes `record` into the slot behind the last one, not yet counted;
// false when there is no room.
bool PutNextSlot(DBCHANDLE queue, File& file, const void* record) {
    if (file.size > UINT32_MAX - file.slot_size()) {
        ks::dbc::RegisterNoMemory(queue);
        return false;
    }
    return PutSlot(queue, file, file.size, record) == DBC_SUCCESS;
}

void Append(DBCHANDLE queue, File& file, const void* record) {
    std::uint32_t position = file.size;
    if (!PutNextSlot(queue, file, record)) {
        return;
    }
    file.size += file.slot_size();
    ++file.record_count;
    bool indexed = true;
    for (Key& key : file.keys) {
        indexed = indexed && (TakesLate(key) || Insert(queue, key, position, record));
    }
    if (!indexed) {
        // Not in every tree: the record must not be read at all.
        const KSBYTE_T deleted = kDeletedBit;
        DBCPutVMemS(queue, file.vmem, position, 1, &deleted);
        --file.record_count;
        ++file.delete_count;
    }
}

// The handle's current record, read again from its slot; null when there is
// none or it is deleted.
const KSBYTE_T* CurrentRecord(DBCHANDLE queue, Handle& handle) {
    File& file = *handle.file;
    if (!handle.positioned || handle.readpos >= file.size ||
        !ReadSlot(queue, file, handle.readpos, handle.temprec.data()) ||
        (handle.temprec[0] & kDeletedBit) != 0) {
        return nullptr;
    }
    return handle.temprec.data() + 1;
}

// Writes `record` where no unique key refuses it: into a deleted slot of
// an equal unique value if there is one, else behind the last slot.
void Write(DBCHANDLE queue, File& file, const void* record) {
    std::optional<std::uint32_t> deleted;
    if (!UniqueKeysFree(queue, file, record, nullptr, std::nullopt, deleted)) {
        return;
    }
    if (!deleted) {
        Append(queue, file, record);
        return;
    }
    IndexWaiting(queue, file);
    std::vector<KSBYTE_T> old(file.slot_size());
    if (ReadSlot(queue, file, *deleted, old.data()) &&
        ReplaceSlot(queue, file, *deleted, old.data() + 1, record)) {
        ++file.record_count;
        --file.delete_count;
    }
}

// Whether no key but `key` may refuse a write.
bool NoOtherUniqueKey(const File& file, const Key& key) {
    for (const Key& other : file.keys) {
        if (other.layout.unique && &other != &key) {
            return false;
        }
    }
    return true;
}

// Appends `record` unless its value of `key` is there: the record goes
// into the next slot first, and one descent of the key's tree finds either
// its place or the equal record, which is live in a file without deleted
// records. `key` must be the file's only unique key, if it has one. Keys
// that take records late wait for it as ever when `key` is unique; when
// `key` itself takes them late, the waiting records are placed first and
// every such key takes this one at once.
void AppendNew(DBCHANDLE queue, File& file, Key& key, const void* record) {
    const bool late = TakesLate(key);
    if (late) {
        IndexWaiting(queue, file);
    }
    const std::uint32_t position = file.size;
    if (!PutNextSlot(queue, file, record)) {
        return;
    }
    void* equal = nullptr;
    {
        ProbeScope probe(key, 0, record, RecDescOf(position));
        if (ks_trinsertnew(key.tree, RecDescOf(position), &equal) == 0) {
            if (equal != nullptr) {
                DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
            } else {
                ks::dbc::RegisterNoMemory(queue);
            }
            return;
        }
    }
    file.size += file.slot_size();
    ++file.record_count;
    if (!late) {
        return;
    }
    file.indexed_size = file.size;
    bool indexed = true;
    for (Key& other : file.keys) {
        indexed = indexed && (&other == &key || Insert(queue, other, position, record));
    }
    if (!indexed) {
        // Not in every tree: the record must not be read at all.
        if (ks_trsetpos(key.cursor, KS_TR_ELEMENT, RecDescOf(position)) != nullptr) {
            ks_trdelete(key.cursor);
            ++file.generation;
        }
        const KSBYTE_T deleted = kDeletedBit;
        DBCPutVMemS(queue, file.vmem, position, 1, &deleted);
        --file.record_count;
        ++file.delete_count;
    }
}

}  // namespace
}  // namespace ks::files::temp

using namespace ks::files::temp;

DBCRETURN TEMPWriteS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t, std::uint32_t Length,
                     void* Record) {
    Access access(hMsgQueue, hFile);
    if (access) {
        ++access.file().changes;
    }
    if (access && Record != nullptr &&
        ks::files::RecordFits(hMsgQueue, Length, access.file().layout.reclen,
                              access.file().name.c_str())) {
        Write(hMsgQueue, access.file(), Record);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN TEMPWriteNewS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, void* Record) {
    Access access(hMsgQueue, hFile);
    if (!access || Record == nullptr || !access.UseKey(Key)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    File& file = access.file();
    ++file.changes;
    ks::files::temp::Key& key = file.keys[Key - 1];
    if (file.delete_count == 0 && NoOtherUniqueKey(file, key)) {
        AppendNew(hMsgQueue, file, key, Record);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (TakesLate(key)) {
        IndexWaiting(hMsgQueue, file);
    }
    std::optional<std::uint32_t> deleted;
    if (HoldsLiveEqual(hMsgQueue, file, key, Record, std::nullopt, deleted)) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    Write(hMsgQueue, file, Record);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN TEMPRewriteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                              void* Record) {
    Access access(hMsgQueue, hFile);
    if (!access || !ks::files::RecordFits(hMsgQueue, Length, access.file().layout.reclen,
                                          access.file().name.c_str())) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    ++access.file().changes;
    Handle& handle = access.handle();
    IndexWaiting(hMsgQueue, access.file());
    const KSBYTE_T* old = CurrentRecord(hMsgQueue, handle);
    if (old == nullptr || Record == nullptr) {
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, "Error writing a record to file ");
        return DBCGetMsgCodeS(hMsgQueue);
    }
    std::optional<std::uint32_t> deleted;
    if (UniqueKeysFree(hMsgQueue, access.file(), Record, old, handle.readpos, deleted)) {
        ReplaceSlot(hMsgQueue, access.file(), handle.readpos, old, Record);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN TEMPDeleteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t, void*) {
    Access access(hMsgQueue, hFile);
    if (!access) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    Handle& handle = access.handle();
    File& file = access.file();
    ++file.changes;
    if (CurrentRecord(hMsgQueue, handle) == nullptr) {
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, "Error deleting a record from file ");
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const KSBYTE_T deleted = kDeletedBit;
    if (DBCPutVMemS(hMsgQueue, file.vmem, handle.readpos, 1, &deleted) == DBC_SUCCESS) {
        --file.record_count;
        ++file.delete_count;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN TEMPReleaseS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    Access access(hMsgQueue, hFile);
    return DBCGetMsgCodeS(hMsgQueue);
}
