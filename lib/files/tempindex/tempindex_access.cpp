// Checked, locked access to a temporary file's handle: its keys, memory blocks, slots and records.
#include "lib/files/tempindex/tempindex_access.h"

#include <cstring>
#include <new>
#include <string>

#include "lib/base/containers/table.h"
#include "lib/dbc/messages/dbcvmem.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::files::temp {

Access::Access(DBCHANDLE queue, DBCHANDLE hFile) : queue_(queue) {
    auto* handle = static_cast<Handle*>(hFile);
    if (handle == nullptr || handle->file == nullptr) {
        DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, "Invalid file handle ");
        return;
    }
    // Set only once the checks pass, so a refused handle leaves the Access false and without a
    // lock; otherwise the lock is held until the Access is destroyed.
    handle_ = handle;
    lock_ = std::unique_lock<std::mutex>(handle->file->lock);
}

// The 64-bit parameter holds both a negative int and a large unsigned key unchanged, so neither
// wraps into the valid range; the message shows -1 as 4294967295.
bool Access::UseKey(std::int64_t key) {
    if (key >= 1 && static_cast<std::uint64_t>(key) <= file().keys.size() &&
        handle_->keypostable.size() == file().keys.size()) {
        return true;
    }
    std::string number = std::to_string(static_cast<std::uint32_t>(key));
    DBCRegisterMsgS(queue_, "HY000", -1, DBC_ERROR, "Invalid file key ", number.c_str());
    return false;
}

const KSBYTE_T* BlockAt(File& file, std::uint32_t index) {
    if (index < file.blocks.size() && file.blocks[index] != nullptr) {
        return file.blocks[index];
    }
    // The store's table counts from 1, so block 0 is its entry 1.
    const auto* block =
        static_cast<const KSBYTE_T*>(ks_tbget(file.vmem->table, static_cast<int>(index + 1)));
    // A missing block is not remembered, so a later call looks again and finds it once it has been
    // written.
    if (block != nullptr) {
        try {
            if (index >= file.blocks.size()) {
                // Growing from 1 entry to hold index 3 leaves entries 1 and 2 null, to be looked
                // up when first needed.
                file.blocks.resize(index + 1, nullptr);
            }
            file.blocks[index] = block;
        } catch (const std::bad_alloc&) {
            // Found again through the store's table next time.
        }
    }
    return block;
}

bool ReadSlot(DBCHANDLE queue, File& file, std::uint32_t position, KSBYTE_T* slot) {
    // No bytes in place means a store kept in a file, a slot across two blocks or an unwritten
    // block.
    if (const KSBYTE_T* bytes = BytesInPlace(file, position, file.slot_size())) {
        std::memcpy(slot, bytes, file.slot_size());
        return true;
    }
    return DBCGetVMemS(queue, file.vmem, position, file.slot_size(), slot) == DBC_SUCCESS;
}

void Deliver(const Handle& handle, std::uint32_t* length, void* record) {
    std::uint32_t reclen = handle.file->layout.reclen;
    if (record != nullptr) {
        // Byte 0 of temprec is the indicator, which callers do not get.
        std::memcpy(record, handle.temprec.data() + 1, reclen);
    }
    if (length != nullptr) {
        *length = reclen;
    }
}

void Replace(Handle& handle) {
    File& file = *handle.file;
    if (handle.generation == file.generation) {
        return;
    }
    handle.generation = file.generation;
    // Slot order (0) and a failed start (-1) have no cursor to place.
    if (handle.readkey >= 1 && handle.positioned) {
        KSHANDLE cursor = handle.keypostable[static_cast<std::size_t>(handle.readkey - 1)].recpos;
        ks_trsetpos(cursor, KS_TR_ELEMENT, RecDescOf(handle.readpos));
    }
}

}  // namespace ks::files::temp
